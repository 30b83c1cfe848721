#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QMessageBox;
class QWidget;

// The one seam for modal interaction. The program shows real Qt dialogs; tests install a
// scripted implementation that records what was shown and hands back prepared answers, so
// the real window can be driven without ever blocking on a modal box.
namespace platform {

enum class MessageIcon { None, Information, Question, Exclamation, Critical };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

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
    // A one-line input box; nothing on cancel.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText) = 0;
    // The colour dialog; nothing on cancel.
    virtual std::optional<QColor> chooseColor(const QColor& initial) = 0;
    // Opens a folder window in the desktop's file manager.
    virtual void openFolderWindow(const QString& folder) = 0;
};

// The message box that the Qt dialogs show, ready to be shown: at least as wide as its title
// and a sensible minimum, its text selectable, web addresses in it as links.
std::unique_ptr<QMessageBox> createMessageBox(const QString& text, const QString& title,
                                              MessageIcon icon, MessageButtons buttons,
                                              QWidget* parent);

// The dialogs in use: the Qt ones unless a test installed others.
Dialogs& dialogs();
// Installs `replacement` (not owned); nullptr restores the Qt dialogs.
void setDialogs(Dialogs* replacement);

// Shorthands for the two message forms every part of the program uses.
void showMessage(const QString& text);
bool askYesNo(const QString& text);

} // namespace platform
