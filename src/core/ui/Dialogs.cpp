/*
 * Supplies the fallback dialogs and picks which Dialogs object serves every message box: an
 * installed replacement first, then the interface's own, then a console one writing to the error
 * channel. The base class's defaults cancel saving, decline passwords and turn an error report
 * into an exclamation message box.
 */
#include "core/ui/Dialogs.h"

#include <QCoreApplication>
#include <QTextStream>

namespace ui {

QString Dialogs::saveFileName(const QString&, const QString&, const QString&) {
    return QString();
}

namespace {

// Without a user interface: messages become lines on the error channel, questions are
// declined and every choice is cancelled, so nothing ever waits for a person.
class ConsoleDialogs final : public UnattendedDialogs {
public:
    MessageAnswer messageBox(const QString& text, const QString& title, MessageIcon,
                             MessageButtons buttons) override {
        QTextStream err(stderr);
        if (!title.isEmpty())
            err << title << ": ";
        // The pair is replaced first so that "\r\n" yields one line break, not two. A lone "\r",
        // such as the "\r\r" in an error report, becomes a line break, giving a blank line.
        err << QString(text)
                   .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                   .replace(u'\r', u'\n')
            << Qt::endl;
        // A yes/no question is answered No, so askYesNo() gives false; every other button set
        // answers Ok.
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
};

Dialogs* installed = nullptr;
Dialogs* interfaceOwn = nullptr;

} // namespace

Dialogs& dialogs() {
    // Created on the first call even when an installed or interface object serves it.
    static ConsoleDialogs console;
    if (installed)
        return *installed;
    return interfaceOwn ? *interfaceOwn : console;
}

void setDialogs(Dialogs* replacement) {
    installed = replacement;
}

void setInterfaceDialogs(Dialogs* interfaceDialogs) {
    interfaceOwn = interfaceDialogs;
}

std::optional<PasswordAnswer> Dialogs::askPassword(const QString&, bool) {
    return std::nullopt;
}

void Dialogs::errorReport(const QString& description, const QString& report) {
    Q_UNUSED(description);
    messageBox(report, QCoreApplication::translate("ErrorReport", "Application Error"),
               MessageIcon::Exclamation, MessageButtons::Ok);
}

void showMessage(const QString& text) {
    dialogs().messageBox(text, QString(), MessageIcon::None, MessageButtons::Ok);
}

bool askYesNo(const QString& text) {
    return dialogs().messageBox(text, QString(), MessageIcon::Question, MessageButtons::YesNo) ==
           MessageAnswer::Yes;
}

} // namespace ui
