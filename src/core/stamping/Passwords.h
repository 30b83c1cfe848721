#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

class QTemporaryFile;

// The passwords of protected files during a run. They live in memory for the run alone: never
// stored in the settings, never written to a log, never given to the tool as an argument
// (other users can read a process's arguments), only through a private file (see
// PasswordHandOver) that is removed as soon as the tool is done with it.
class PasswordSource {
public:
    virtual ~PasswordSource() = default;
    // The password to open `source` with at its first try; none: try it without one.
    virtual std::optional<QString> passwordFor(const QString& source) = 0;
    // `source` needs a password (`wrongBefore`: the one given did not open it): the password
    // to try once more, or none to give the file up. Asked at most once per file.
    virtual std::optional<QString> passwordAfterRefusal(const QString& source,
                                                        bool wrongBefore) = 0;
};

// The passwords of a password file, as the batch's --password-file reads it: a file of one
// line holds one password for every file; otherwise each line is FILE:PASSWORD, where FILE is
// matched as given or by its absolute path. A line is split at the first ":" after which the
// part before names an existing file, so both may hold ":" themselves. Blank lines are
// ignored; a line ending "\r\n" loses its "\r".
class PasswordFile final : public PasswordSource {
public:
    // Reads `path`; nothing, with `error` set to the reason, when it cannot be read or a line
    // of several names no file.
    static std::optional<PasswordFile> read(const QString& path, QString* error);

    std::optional<QString> passwordFor(const QString& source) override;
    std::optional<QString> passwordAfterRefusal(const QString&, bool) override {
        return std::nullopt;
    }

private:
    std::optional<QString> m_forAll;
    QHash<QString, QString> m_byFile; // by absolute, cleaned path
};

// Passwords asked of the user through ui::dialogs(), once per file that needs one; an answer
// "for the remaining files" is tried first for every later file, which is asked about itself
// only when that password does not open it.
class AskedPasswords final : public PasswordSource {
public:
    std::optional<QString> passwordFor(const QString&) override { return std::nullopt; }
    std::optional<QString> passwordAfterRefusal(const QString& source, bool wrongBefore) override;

private:
    std::optional<QString> m_forRemaining;
    QHash<QString, bool> m_asked; // by source: the user was asked already
};

// A password handed to the tool: written into a file only its owner can read, in `folder`
// (the run's private folder), removed when this object goes. `path()` is empty when the file
// could not be written.
class PasswordHandOver {
public:
    PasswordHandOver(const QString& folder, const QString& password);
    ~PasswordHandOver();
    PasswordHandOver(const PasswordHandOver&) = delete;
    PasswordHandOver& operator=(const PasswordHandOver&) = delete;

    QString path() const;

private:
    std::unique_ptr<QTemporaryFile> m_file;
};
