/*
 * Checks and expands result-name patterns, in which fields such as {name}, {ext} or {n} stand
 * among literal text. splitPattern turns a pattern into literal and field pieces, or returns a
 * problem text. resultNamePatternProblem runs splitPattern after checking for separators, control
 * characters and "..". expandResultName fills the pieces from ResultNameFields into a ResultName,
 * and resultNameProblem checks what came out; problems are translated texts, empty when there is
 * none.
 */
#include "core/stamping/ResultName.h"

#include "core/files/PathUtils.h"
#include "core/stamping/FileDates.h"

#include <QCoreApplication>

namespace {

enum class Field { Name, Extension, Date, Time, Position, BatesFirst, BatesLast, Folder };

struct FieldName {
    const char* text;
    Field field;
};

// These are the names as written between braces, in the order that fieldList shows them.
constexpr FieldName kFields[] = {
    {"name", Field::Name},
    {"ext", Field::Extension},
    {"date", Field::Date},
    {"time", Field::Time},
    {"n", Field::Position},
    {"bates-first", Field::BatesFirst},
    {"bates-last", Field::BatesLast},
    {"folder", Field::Folder},
};

std::optional<Field> fieldNamed(QStringView name) {
    for (const FieldName& f : kFields)
        if (name == QLatin1String(f.text))
            return f.field;
    return std::nullopt;
}

QString fieldList() {
    QStringList names;
    for (const FieldName& f : kFields)
        names.append(QLatin1Char('{') + QLatin1String(f.text) + QLatin1Char('}'));
    return names.join(QStringLiteral(" "));
}

bool isControl(QChar c) {
    return c.category() == QChar::Other_Control;
}

// Replaced characters are the separators of both path styles, the characters Windows refuses in
// file names, and control characters.
bool unsafeInName(QChar c) {
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    return isControl(c) || unsafe.contains(c);
}

// One piece of a pattern: literal text, or a field.
struct Piece {
    QString literal;
    std::optional<Field> field;
};

// The pieces of `pattern`, or the problem with it.
QString splitPattern(const QString& pattern, QList<Piece>* pieces) {
    // Returns an empty text on success; on a problem, `pieces` keeps what was appended before it.
    // Consecutive literal characters gather in `literal` until a field or the end.
    QString literal;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // A '}' is met here only outside a field, because each field's own '}' is skipped by
        // moving i to it.
        if (c == QLatin1Char('}'))
            return QCoreApplication::translate("ResultName",
                                               "the name pattern has a \"}\" without its \"{\"");
        if (c != QLatin1Char('{')) {
            literal.append(c);
            continue;
        }
        const qsizetype close = pattern.indexOf(QLatin1Char('}'), i + 1);
        const qsizetype nextOpen = pattern.indexOf(QLatin1Char('{'), i + 1);
        // A '{' that opens before the close means a nested or unclosed field, so "{na{me}" is
        // refused.
        if (close < 0 || (nextOpen >= 0 && nextOpen < close))
            return QCoreApplication::translate("ResultName",
                                               "the name pattern has a \"{\" without its \"}\"");
        const QString name = pattern.mid(i + 1, close - i - 1);
        const std::optional<Field> field = fieldNamed(name);
        // The unknown name is made safe before it goes into the message, so "{a:b}" is reported as
        // {a-b}.
        if (!field)
            return QCoreApplication::translate(
                       "ResultName",
                       "the name pattern has the unknown field {%1}; the fields are %2")
                .arg(safeForFileName(name), fieldList());
        if (!literal.isEmpty())
            pieces->append({literal, std::nullopt});
        literal.clear();
        pieces->append({QString(), field});
        // The loop's ++i then steps past the '}': "{name}_{n}" gives a Name field, the literal "_"
        // and a Position field.
        i = close;
    }
    if (!literal.isEmpty())
        pieces->append({literal, std::nullopt});
    return QString();
}

QString extensionOf(const QString& fileName) {
    const QString stem = withoutExtension(fileName);
    return stem == fileName ? QString() : fileName.mid(stem.size() + 1);
}

QString valueOf(Field field, const ResultNameFields& f) {
    switch (field) {
    case Field::Name:
        return withoutExtension(f.sourceFileName);
    case Field::Extension:
        return extensionOf(f.sourceFileName);
    // Locale date and time texts, like the Bates texts, may hold characters such as '/' or ':' and
    // are made safe; the name, extension and folder are used as they are.
    case Field::Date:
        return safeForFileName(shortDateText(f.runStart.date(), f.locale));
    case Field::Time:
        return safeForFileName(generalTimeText(f.runStart.time(), f.locale));
    case Field::Position:
        return QString::number(f.position);
    case Field::BatesFirst:
        return safeForFileName(f.batesFirst);
    case Field::BatesLast:
        return safeForFileName(f.batesLast);
    case Field::Folder:
        return f.folder;
    }
    return QString();
}

} // namespace

QString safeForFileName(const QString& text) {
    QString safe = text;
    // Each unsafe character becomes '-', so the length is kept: "a:b?" gives "a-b-".
    for (QChar& c : safe)
        if (unsafeInName(c))
            c = QLatin1Char('-');
    return safe;
}

QString resultNamePatternProblem(const QString& pattern) {
    if (pattern.trimmed().isEmpty())
        return QCoreApplication::translate("ResultName",
                                           "the name pattern is empty; the default is %1")
            .arg(QLatin1String(kDefaultResultNamePattern));
    // The checks run in this order: blank pattern, then separators and control characters, then
    // "..", then the field syntax. So "{a/b}" reports the separator rather than an unknown field.
    for (const QChar c : pattern) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return QCoreApplication::translate(
                       "ResultName",
                       "the name pattern holds a path separator (\"%1\"): a result's name cannot "
                       "lead into another folder")
                .arg(c);
        if (isControl(c))
            return QCoreApplication::translate("ResultName",
                                               "the name pattern holds a control character");
    }
    if (pattern.contains(QLatin1String("..")))
        return QCoreApplication::translate("ResultName", "the name pattern holds \"..\"");
    QList<Piece> pieces;
    return splitPattern(pattern, &pieces);
}

bool patternUsesBates(const QString& pattern) {
    return pattern.contains(QLatin1String("{bates-first}")) ||
           pattern.contains(QLatin1String("{bates-last}"));
}

ResultName expandResultName(const QString& pattern, const ResultNameFields& fields) {
    QList<Piece> pieces;
    // The problem text is dropped here, so for a pattern with a problem only the pieces read
    // before it are expanded.
    splitPattern(pattern, &pieces);
    ResultName result;
    result.extension = extensionOf(fields.sourceFileName);
    bool cutFound = false;
    for (const Piece& piece : std::as_const(pieces)) {
        const QString text = piece.field ? valueOf(*piece.field, fields) : piece.literal;
        // Only the first {name} piece becomes `cuttable`; text before it goes to `before` and all
        // text after it to `after`. For example, "x_{name}_{n}" for "rep.pdf" at position 3 gives
        // "x_", "rep" and "_3", with the extension "pdf".
        if (!cutFound && piece.field == Field::Name) {
            result.cuttable = text;
            cutFound = true;
        } else {
            (cutFound ? result.after : result.before) += text;
        }
    }
    // Without a {name} field, everything expanded becomes `cuttable` and `before` stays empty.
    if (!cutFound) {
        result.cuttable = result.before;
        result.before.clear();
    }
    return result;
}

QString resultNameProblem(const ResultName& name) {
    const QString stem = name.stem();
    if (stem.isEmpty() && name.extension.isEmpty())
        return QCoreApplication::translate("ResultName", "the name pattern gives it an empty name");
    const QString whole =
        name.extension.isEmpty() ? stem : stem + QLatin1Char('.') + name.extension;
    // The name needs a stem of its own: stem "" with extension "pdf" gives ".pdf", and a whole
    // name of "." or ".." is refused.
    if (stem.isEmpty() || whole == QLatin1String(".") || whole == QLatin1String(".."))
        return QCoreApplication::translate("ResultName",
                                           "the name pattern gives it no name of its own (\"%1\")")
            .arg(whole);
    return QString();
}
