#include "core/stamping/Passwords.h"

#include "core/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// A password file is a few lines; anything larger is the wrong file.
constexpr qint64 kLargestPasswordFile = 16 * 1024 * 1024;

QString keyOf(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The file part of a FILE:PASSWORD line and its password; nothing when no ":" in it has an
// existing file before it.
std::optional<std::pair<QString, QString>> splitLine(const QString& line) {
    for (qsizetype at = line.indexOf(QLatin1Char(':')); at > 0;
         at = line.indexOf(QLatin1Char(':'), at + 1)) {
        const QString file = line.left(at);
        if (QFileInfo(file).isFile())
            return std::make_pair(file, line.mid(at + 1));
    }
    return std::nullopt;
}

} // namespace

std::optional<PasswordFile> PasswordFile::read(const QString& path, QString* error) {
    QFile file(path);
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("is not a file");
        return std::nullopt;
    }
    if (file.size() > kLargestPasswordFile) {
        *error = QStringLiteral("is too large for a password file");
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot be read: ") + file.errorString();
        return std::nullopt;
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // A file written with a line end after its one line is still a file of one line.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    PasswordFile passwords;
    if (lines.size() == 1) {
        if (const auto pair = splitLine(lines.first()))
            passwords.m_byFile.insert(keyOf(pair->first), pair->second);
        else
            passwords.m_forAll = lines.first();
        return passwords;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        const auto pair = splitLine(lines[i]);
        if (!pair) {
            // The line itself may be a password: never repeat it in a message.
            *error =
                QStringLiteral("line %1 is not FILE:PASSWORD with an existing FILE").arg(i + 1);
            return std::nullopt;
        }
        passwords.m_byFile.insert(keyOf(pair->first), pair->second);
    }
    return passwords;
}

std::optional<QString> PasswordFile::passwordFor(const QString& source) {
    const auto found = m_byFile.constFind(keyOf(source));
    if (found != m_byFile.constEnd())
        return *found;
    return m_forAll;
}

std::optional<QString> AskedPasswords::passwordAfterRefusal(const QString& source,
                                                            bool wrongBefore) {
    // The password for the remaining files is tried first, without asking.
    if (m_forRemaining && !wrongBefore)
        return m_forRemaining;
    if (m_asked.value(source))
        return std::nullopt;
    m_asked.insert(source, true);
    const std::optional<ui::PasswordAnswer> answer =
        ui::dialogs().askPassword(QDir::toNativeSeparators(source), wrongBefore);
    if (!answer)
        return std::nullopt;
    if (answer->forRemainingFiles)
        m_forRemaining = answer->password;
    return answer->password;
}

PasswordHandOver::PasswordHandOver(const QString& folder, const QString& password)
    : m_file(std::make_unique<QTemporaryFile>(QDir(folder).filePath(QStringLiteral("pw-XXXXXX")))) {
    // QTemporaryFile makes the file readable and writable by its owner alone.
    if (!m_file->open() || m_file->write(password.toUtf8() + '\n') < 0 || !m_file->flush()) {
        m_file.reset();
        return;
    }
    m_file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_file->close();
}

PasswordHandOver::~PasswordHandOver() = default;

QString PasswordHandOver::path() const {
    return m_file ? m_file->fileName() : QString();
}
