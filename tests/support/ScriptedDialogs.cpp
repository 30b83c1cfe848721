/*
 * Answers every dialog request without showing anything. Each call appends a Shown record to
 * m_shown in call order, then returns the next answer from that kind's queue, which the next*
 * methods fill. When a queue is empty, the call returns a fixed default. The `text` and `extra`
 * fields carry different things per kind. Construction installs the object through setDialogs, and
 * destruction removes it.
 */
#include "ScriptedDialogs.h"

using namespace ui;

// While this object lives, dialog requests routed through setDialogs reach it.
ScriptedDialogs::ScriptedDialogs() {
    setDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    // Resets the installed dialogs to nullptr so later requests never reach a destroyed object.
    setDialogs(nullptr);
}

// Copies the matching records, keeping their call order.
QList<ScriptedDialogs::Shown> ScriptedDialogs::shownOfKind(const QString& kind) const {
    QList<Shown> result;
    for (const Shown& s : m_shown) {
        if (s.kind == kind)
            result.append(s);
    }
    return result;
}

QStringList ScriptedDialogs::messageTexts() const {
    QStringList texts;
    for (const Shown& s : shownOfKind(QStringLiteral("message")))
        texts.append(s.text);
    return texts;
}

// Clears only the record of shown dialogs; prepared answers still queued stay for later calls.
void ScriptedDialogs::clear() {
    m_shown.clear();
}

MessageAnswer ScriptedDialogs::messageBox(const QString& text, const QString& title,
                                          MessageIcon icon, MessageButtons buttons) {
    m_shown.append({QStringLiteral("message"), text, title, icon, buttons, QString()});
    // A prepared answer wins whatever the buttons are. Without one, a Yes/No question gets No and
    // any other message gets Ok.
    if (!m_messageAnswers.isEmpty())
        return m_messageAnswers.dequeue();
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

QStringList ScriptedDialogs::openFileNames(const QString& title, const QString& startFolder,
                                           const QString& filter) {
    // The start folder goes into `text` and the filter into `extra`.
    m_shown.append({QStringLiteral("openFiles"), startFolder, title, MessageIcon::None,
                    MessageButtons::Ok, filter});
    return m_fileAnswers.isEmpty() ? QStringList() : m_fileAnswers.dequeue();
}

QString ScriptedDialogs::saveFileName(const QString& title, const QString& startPath,
                                      const QString& filter) {
    m_shown.append({QStringLiteral("saveFile"), startPath, title, MessageIcon::None,
                    MessageButtons::Ok, filter});
    return m_saveAnswers.isEmpty() ? QString() : m_saveAnswers.dequeue();
}

QString ScriptedDialogs::browseForFolder(const QString& title, const QString& startFolder) {
    // The start folder is stored in both `text` and `extra`.
    m_shown.append({QStringLiteral("folder"), startFolder, title, MessageIcon::None,
                    MessageButtons::Ok, startFolder});
    return m_folderAnswers.isEmpty() ? QString() : m_folderAnswers.dequeue();
}

std::optional<QString> ScriptedDialogs::inputBox(const QString& prompt, const QString& title,
                                                 const QString& defaultText) {
    m_shown.append({QStringLiteral("input"), prompt, title, MessageIcon::None, MessageButtons::Ok,
                    defaultText});
    // An empty queue yields no answer (std::nullopt).
    return m_inputAnswers.isEmpty() ? std::nullopt : m_inputAnswers.dequeue();
}

std::optional<QColor> ScriptedDialogs::chooseColor(const QColor& initial) {
    // Only the initial colour's name is recorded, in `extra`.
    m_shown.append({QStringLiteral("color"), QString(), QString(), MessageIcon::None,
                    MessageButtons::Ok, initial.name()});
    return m_colorAnswers.isEmpty() ? std::nullopt : m_colorAnswers.dequeue();
}

void ScriptedDialogs::openFolderWindow(const QString& folder) {
    // Only recorded; no window is opened and nothing is returned.
    m_shown.append({QStringLiteral("openFolder"), folder, QString(), MessageIcon::None,
                    MessageButtons::Ok, QString()});
}

std::optional<PasswordAnswer> ScriptedDialogs::askPassword(const QString& file, bool wrongBefore) {
    // `extra` is "wrong" when wrongBefore is set, so a test can tell a retry from a first request.
    m_shown.append({QStringLiteral("password"), file, QString(), MessageIcon::None,
                    MessageButtons::Ok, wrongBefore ? QStringLiteral("wrong") : QString()});
    return m_passwordAnswers.isEmpty() ? std::nullopt : m_passwordAnswers.dequeue();
}
