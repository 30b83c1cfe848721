#pragma once

#include <QLocale>

class QCoreApplication;

// Installs on `app` the window's translation for `locale` (embedded as :/i18n/velatrix_<lang>.qm)
// and Qt's own for its standard buttons and dialogs (qtbase_<lang>.qm where Qt's translations
// are installed). English needs neither: the captions in the code are the English texts.
// Returns whether the window's own translation was found. The batch never calls this: its
// output stays English for scripts.
bool installTranslations(QCoreApplication& app, const QLocale& locale = QLocale());
