#include "core/ui/ApplicationInfo.h"

#include <QCoreApplication>

namespace platform {
namespace {

constexpr int kMaxTitleLength = 40;

QString& currentTitle() {
    static QString title = applicationTitleFor(productName());
    return title;
}

} // namespace

QString productName() {
    return QStringLiteral("Velatrix");
}

QString applicationTitle() {
    return currentTitle();
}

QString supportAddress() {
    return QStringLiteral(VELATRIX_SUPPORT_ADDRESS);
}

QString contactPage() {
    return QStringLiteral(VELATRIX_CONTACT_PAGE);
}

QString applicationTitleFor(const QString& name) {
    QString title = name;
    bool firstCut = true;
    while (firstCut || title.size() > kMaxTitleLength) {
        const qsizetype blank = title.lastIndexOf(QLatin1Char(' '));
        if (blank < 0)
            break; // no word boundary left: a name without a blank stays whole
        title.truncate(blank);
        firstCut = false;
    }
    if (title.size() > kMaxTitleLength)
        title.truncate(kMaxTitleLength);
    return title;
}

void setApplicationTitle() {
    currentTitle() = applicationTitleFor(productName());
    QCoreApplication::setApplicationName(currentTitle());
}

} // namespace platform
