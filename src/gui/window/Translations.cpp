#include "gui/window/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Loads `name`_<lang>.qm for `locale` from `folder` and installs it; the translator lives as
// long as the application.
bool installTranslator(QCoreApplication& app, const QLocale& locale, const QString& name,
                       const QString& folder) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(locale, name, QStringLiteral("_"), folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace

bool installTranslations(QCoreApplication& app, const QLocale& locale) {
    installTranslator(app, locale, QStringLiteral("qtbase"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return installTranslator(app, locale, QStringLiteral("velatrix"), QStringLiteral(":/i18n"));
}
