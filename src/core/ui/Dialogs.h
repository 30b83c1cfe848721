#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

// The one seam for modal interaction. The window installs real Qt dialogs (gui/qt/QtDialogs);
// tests install a scripted implementation that records what was shown and hands back prepared
// answers, so the real window can be driven without ever blocking on a modal box. Without a
// user interface the messages go to the error channel and every question is declined.
namespace ui {

enum class MessageIcon { None, Information, Question, Exclamation, Critical };
// OkDetails: "OK" and "Details…", which answers Details.
enum class MessageButtons { Ok, YesNo, OkDetails };
enum class MessageAnswer { Ok, Yes, No, Details };

// What the password question was answered with. The password lives only as long as the run
// that asked for it needs it: it is never stored or logged.
struct PasswordAnswer {
    QString password;
    bool forRemainingFiles = false; // "Use this password for the remaining files"
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A message box; an empty title means the application title.
    virtual MessageAnswer messageBox(const QString& text, const QString& title, MessageIcon icon,
                                     MessageButtons buttons) = 0;
    // The open-file dialog with multiple selection; an empty list on cancel.
    virtual QStringList openFileNames(const QString& title, const QString& startFolder,
                                      const QString& filter) = 0;
    // The folder-browse dialog; an empty text on cancel.
    virtual QString browseForFolder(const QString& title, const QString& startFolder) = 0;
    // The save-file dialog, which asks before an existing file is replaced; an empty text on
    // cancel. Without a person to answer: cancelled.
    virtual QString saveFileName(const QString& title, const QString& startPath,
                                 const QString& filter);
    // A one-line input box; nothing on cancel.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText) = 0;
    // The colour dialog; nothing on cancel.
    virtual std::optional<QColor> chooseColor(const QColor& initial) = 0;
    // Opens a folder window in the desktop's file manager.
    virtual void openFolderWindow(const QString& folder) = 0;
    // An unexpected failure of a program step: `description` names the value or file and the
    // reason, `report` is the whole error report a window shows (with where it happened and
    // whom to tell). A window shows the report in a message box; a program without a window
    // says the description alone, in its own way.
    virtual void errorReport(const QString& description, const QString& report);
    // Asks for the password of the protected file `file`, typed masked; `wrongBefore` says a
    // password given for it did not open it. Nothing on cancel, and where nobody can answer
    // (the default).
    virtual std::optional<PasswordAnswer> askPassword(const QString& file, bool wrongBefore);
};

// Dialogs for a program without a person to answer: every choice is cancelled at once (no
// files, no folder, no input, no colour) and no folder window opens. Subclasses say what
// becomes of a message box.
class UnattendedDialogs : public Dialogs {
public:
    QStringList openFileNames(const QString&, const QString&, const QString&) override {
        return {};
    }
    QString browseForFolder(const QString&, const QString&) override { return {}; }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QColor> chooseColor(const QColor&) override { return std::nullopt; }
    void openFolderWindow(const QString&) override {}
};

// The dialogs in use: those installed by setDialogs(), else those of the user interface
// (setInterfaceDialogs()), else messages on the error channel.
Dialogs& dialogs();
// Installs `replacement` (not owned), ahead of the user interface's; nullptr removes it.
void setDialogs(Dialogs* replacement);
// The user interface's own dialogs (not owned); nullptr leaves none.
void setInterfaceDialogs(Dialogs* interfaceDialogs);

// Shorthands for the two message forms every part of the program uses.
void showMessage(const QString& text);
bool askYesNo(const QString& text);

} // namespace ui
