#include "ApplicationInfo.h"

#include <QCoreApplication>

namespace platform {

QString productName() { return QStringLiteral("Velatrix"); }

QString applicationTitle()
{
    // Set from the product name at start-up; before that the product name stands in.
    const QString title = QCoreApplication::applicationName();
    return title.isEmpty() ? productName() : title;
}

QString supportAddress() { return QStringLiteral(VELATRIX_SUPPORT_ADDRESS); }

QString contactPage() { return QStringLiteral(VELATRIX_CONTACT_PAGE); }

} // namespace platform
