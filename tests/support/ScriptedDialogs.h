#pragma once

#include "core/ui/Dialogs.h"

#include <QList>
#include <QQueue>
#include <QVariant>

// Stands in for every modal dialog during tests: records what was shown, in order, and hands
// back the next prepared answer of that kind (a default answer when none was prepared), so a
// test never blocks. Installs itself on construction and restores the Qt dialogs on
// destruction.
class ScriptedDialogs final : public ui::Dialogs {
public:
    struct Shown {
        // "message", "openFiles", "saveFile", "folder", "input", "color", "openFolder",
        // "password" (text: the file; extra: "wrong" after a wrong password)
        QString kind;
        QString text; // message text, prompt, or folder
        QString title;
        ui::MessageIcon icon = ui::MessageIcon::None;
        ui::MessageButtons buttons = ui::MessageButtons::Ok;
        QString extra; // start folder, filter, default text, initial colour name
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Answers are consumed in order, one queue per kind.
    void nextMessageAnswer(ui::MessageAnswer answer) { m_messageAnswers.enqueue(answer); }
    void nextOpenFileNames(const QStringList& names) { m_fileAnswers.enqueue(names); }
    void nextFolder(const QString& folder) { m_folderAnswers.enqueue(folder); }
    void nextSaveFileName(const QString& name) { m_saveAnswers.enqueue(name); }
    void nextInput(const std::optional<QString>& text) { m_inputAnswers.enqueue(text); }
    void nextColor(const std::optional<QColor>& color) { m_colorAnswers.enqueue(color); }
    void nextPassword(const std::optional<ui::PasswordAnswer>& answer) {
        m_passwordAnswers.enqueue(answer);
    }

    const QList<Shown>& shown() const { return m_shown; }
    QList<Shown> shownOfKind(const QString& kind) const;
    QStringList messageTexts() const;
    void clear();

    ui::MessageAnswer messageBox(const QString& text, const QString& title, ui::MessageIcon icon,
                                 ui::MessageButtons buttons) override;
    QStringList openFileNames(const QString& title, const QString& startFolder,
                              const QString& filter) override;
    QString saveFileName(const QString& title, const QString& startPath,
                         const QString& filter) override;
    QString browseForFolder(const QString& title, const QString& startFolder) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    std::optional<QColor> chooseColor(const QColor& initial) override;
    void openFolderWindow(const QString& folder) override;
    std::optional<ui::PasswordAnswer> askPassword(const QString& file, bool wrongBefore) override;

private:
    QList<Shown> m_shown;
    QQueue<ui::MessageAnswer> m_messageAnswers;
    QQueue<QStringList> m_fileAnswers;
    QQueue<QString> m_folderAnswers;
    QQueue<QString> m_saveAnswers;
    QQueue<std::optional<QString>> m_inputAnswers;
    QQueue<std::optional<QColor>> m_colorAnswers;
    QQueue<std::optional<ui::PasswordAnswer>> m_passwordAnswers;
};
