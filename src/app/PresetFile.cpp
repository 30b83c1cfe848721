/*
 * Writes a preset as a text file and reads such files back into preset values. A file holds an
 * optional header, one stamp line in the tool's own option syntax, any further stamp lines, and
 * lines starting with "--" that carry the batch's run options; lines starting with '#' and blank
 * lines are ignored. readStampWords() checks each stamp line and turns its options into deferred
 * changes of StampSettings, so nothing is applied unless the whole file is accepted.
 * readPresetText() then applies the stamp changes, the further stamps and the run options, in that
 * order, and collects the result as preset values. Words are written with shellQuoted() and read
 * back with splitShellWords().
 */
#include "app/PresetFile.h"

#include "app/CommandLine.h"
#include "app/StoredSettings.h"
#include "core/settings/OptionTable.h"
#include "core/settings/SettingsStore.h"
#include "core/stamping/MoreOptions.h"
#include "core/stamping/ResultName.h"
#include "core/stamping/StampChoices.h"
#include "core/stamping/ToolArguments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <functional>

namespace {

// The header is compared after spaces are collapsed, so "velatrix-stamps   1" is accepted, while
// "velatrix-stamps 2" is refused as a version this program cannot read.
const QString kHeader = QStringLiteral("velatrix-stamps 1");

QString optionName(settings::Option option) {
    return settings::optionInfo(option).commandLineName;
}

QString switchWord(settings::Option option, bool on) {
    const settings::OptionInfo& row = settings::optionInfo(option);
    return on ? row.commandLineName : row.negation;
}

// The C locale with 15 significant digits writes a '.' decimal point whatever the system language,
// which matches the C-locale parsing in readStampWords. For example, 2.5 becomes "2.5" and 10
// becomes "10".
QString numberText(double value) {
    return QLocale::c().toString(value, 'g', 15);
}

// The stored colour keeps red in its low byte, as -color builds it, so the bytes are swapped into
// the usual RRGGBB order and padded to six upper-case hex digits. For example, 0x0080FF (red 255,
// green 128) becomes "FF8000".
QString colorHex(qint32 value) {
    const int rgb = ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
    return QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

// Quotes each word only as far as a shell needs, then joins the words with single spaces, so the
// result is one line of the file.
QString line(const QStringList& words) {
    QStringList quoted;
    for (const QString& word : words)
        quoted.append(shellQuoted(word));
    return quoted.join(QLatin1Char(' '));
}

// The stamp line: the tool's options for the text, without input, output and what a run adds.
QStringList stampWords(const StampSettings& s) {
    // A line break of the text is written as the two characters \n, which the tool reads as a
    // line break, so the stamp stays on one line of the file.
    QString text = s.customText;
    // "\r\n" is replaced first so that a Windows line break becomes one \n rather than two. Any
    // lone '\n' or '\r' is replaced after it.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\n"));
    // Input and output are passed empty because the last three words are cut off below.
    // -id-from-input is removed wherever it stands in the list.
    QStringList words = toolArguments(text, s, QString(), QString());
    words.removeAll(QStringLiteral("-id-from-input"));
    words.resize(words.size() - 3); // INPUT -o OUTPUT
    return words;
}

// The stamp kind, when it is not the text, as the batch's options.
QStringList kindWords(const StampSettings& s) {
    // No stamp kind means the text stamp, which the stamp line already carries, so nothing is
    // added here. CustomText likewise adds nothing.
    if (!s.stampKind)
        return {};
    switch (*s.stampKind) {
    case StampKind::Date:
        return {QStringLiteral("--date")};
    case StampKind::Time:
        return {QStringLiteral("--time")};
    case StampKind::DateAndTime:
        return {QStringLiteral("--date-time")};
    case StampKind::FileProperty:
        // A date source index outside the list gives an empty name, as QStringList::value() does
        // for an index out of range.
        return {QStringLiteral("--file-date"), fileDateNames().value(s.fileDateSource),
                QStringLiteral("--layout"), bareName(s.fileDateLayout)};
    case StampKind::CustomText:
        break;
    }
    return {};
}

using Change = std::function<void(StampSettings&)>;

// A picture path of a preset file, relative to the file's folder, as an absolute path: a run
// hands its stamps to the tool from a private folder of its own, where a relative path would
// name nothing. As it is without a folder (a text read from no file).
QString picturePathFrom(const QString& path, const QString& folder) {
    // An absolute path, an empty path or a missing folder leaves the path as it is. For example,
    // the folder /p/presets with logos/../seal.png gives /p/presets/seal.png.
    if (folder.isEmpty() || path.isEmpty() || !QFileInfo(path).isRelative())
        return path;
    return QDir::cleanPath(QDir(folder).absoluteFilePath(path));
}

// The tool's options of a stamp line as changes of the settings; the error when an option is
// unknown or its value unusable. Picture paths are taken relative to `folder`; where
// `resolved` is given it gets the words with those paths made absolute.
QString readStampWords(const QStringList& words, QList<Change>& changes,
                       const QString& folder = QString(), QStringList* resolved = nullptr) {
    using settings::Option;
    const QStringList positions = StampChoices::positions();
    // `at` is the cursor into words and is shared by the loop and by next(). Each option that
    // takes a value consumes it through next(), which returns an error if the line ends first.
    qsizetype at = 0;
    const auto next = [&](const QString& option, QString& value) -> QString {
        if (at >= words.size())
            return QStringLiteral("%1 needs a value").arg(option);
        value = words[at++];
        return QString();
    };
    // Parses with the C locale, as numberText() writes, and accepts only finite values within the
    // inclusive bounds.
    const auto number = [](const QString& text, double low, double high) -> std::optional<double> {
        bool ok = false;
        const double v = QLocale::c().toDouble(text, &ok);
        return ok && std::isfinite(v) && v >= low && v <= high ? std::optional<double>(v)
                                                               : std::nullopt;
    };
    // Set by -add-text or -add-image. A line with neither is refused once all its words have been
    // read.
    bool text = false;
    while (at < words.size()) {
        const QString option = words[at++];
        QString value;
        int position = -1;
        // A position option is '-' followed by a position's keyword. If several keywords matched,
        // the last index would win.
        for (qsizetype i = 0; i < positions.size(); ++i) {
            if (option == QLatin1Char('-') + positionKeyword(positions[i]))
                position = static_cast<int>(i);
        }
        if (position >= 0) {
            changes.append([position, name = positions[position]](StampSettings& s) {
                s.positionIndex = position;
                s.positionName = name;
            });
            // An edge or corner position may be followed by its distance from the edge.
            if (position < 8 && at < words.size() && !words[at].startsWith(QLatin1Char('-'))) {
                // Only the first eight positions take a distance, and only when the next word does
                // not begin with '-'. A word that does begin with '-' is read as the following
                // option instead.
                const auto distance = settings::numberFrom(Option::EdgeDistance, words[at++]);
                if (!distance)
                    return QStringLiteral("%1 \"%2\": expected %3")
                        .arg(option, words[at - 1], settings::expectedText(Option::EdgeDistance));
                changes.append([d = *distance](StampSettings& s) { s.edgeDistance = d; });
            }
            continue;
        }
        QString problem;
        if (option == QLatin1String("-add-text")) {
            // The assignment inside the test keeps the error so it can be returned; an empty
            // result means the value was taken.
            if (!(problem = next(option, value)).isEmpty())
                return problem;
            text = true;
            changes.append([value](StampSettings& s) {
                // Reverses what stampWords() writes: each two-character \n in the value becomes a
                // line break again.
                s.customText = QString(value).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
                s.stampKind = StampKind::CustomText;
            });
        } else if (option == QLatin1String("-add-image")) {
            if (!(problem = next(option, value)).isEmpty())
                return problem;
            text = true;
            const QString path = picturePathFrom(value, folder);
            // After next(), the value sits at at - 1. The caller's copy of the words must be as
            // long as words for this index to be valid.
            if (resolved)
                (*resolved)[at - 1] = path;
            changes.append([path](StampSettings& s) { s.imageFile = path; });
        } else if (option == QLatin1String("-stamp-page")) {
            if (!(problem = next(option, value)).isEmpty())
                return problem;
            const auto page = number(value, 1, kLastImagePage);
            // A fractional page such as 2.5 fails the floor test and is refused, as is anything
            // outside 1 to kLastImagePage.
            if (!page || *page != std::floor(*page))
                return QStringLiteral("-stamp-page \"%1\": expected a page number from 1")
                    .arg(value);
            changes.append([p = static_cast<int>(*page)](StampSettings& s) { s.imagePage = p; });
        } else if (option == QLatin1String("-scale") || option == QLatin1String("-width") ||
                   option == QLatin1String("-height")) {
            if (!(problem = next(option, value)).isEmpty())
                return problem;
            // The option names the measure that the number sets, and imageSizeRange() gives the
            // bounds for that measure.
            const ImageSizing sizing = option == QLatin1String("-scale")   ? ImageSizing::Scale
                                       : option == QLatin1String("-width") ? ImageSizing::Width
                                                                           : ImageSizing::Height;
            const ImageSizeRange range = imageSizeRange(sizing);
            const auto size = number(value, range.low, range.high);
            if (!size)
                return QStringLiteral("%1 \"%2\": expected a number from %3 to %4")
                    .arg(option, value, numberText(range.low), numberText(range.high));
            changes.append([sizing, z = *size](StampSettings& s) {
                s.imageSizing = sizing;
                s.imageSize = z;
            });
        } else if (option == QLatin1String("-font")) {
            if (!(problem = next(option, value)).isEmpty())
                return problem;
            const QStringList fonts = StampChoices::fonts();
            qsizetype index = -1;
            for (qsizetype i = 0; i < fonts.size(); ++i) {
                // Fonts are matched by bareName() on both sides. The stored name is the list's own
                // entry, not the word as written.
                if (bareName(fonts[i]) == bareName(value))
                    index = i;
            }
            if (index < 0)
                return QStringLiteral("-font \"%1\": expected one of the standard PDF fonts")
                    .arg(value);
            changes.append([font = fonts[index]](StampSettings& s) { s.fontName = font; });
        } else if (option == QLatin1String("-font-size")) {
            if (!(problem = next(option, value)).isEmpty())
                return problem;
            if (!settings::numberFrom(Option::FontSize, value))
                return QStringLiteral("-font-size \"%1\": expected %2")
                    .arg(value, settings::expectedText(Option::FontSize));
            // The font size is checked as a number but kept as the text that was written.
            changes.append([value](StampSettings& s) { s.fontSize = value; });
        } else if (option == QLatin1String("-color")) {
            if (!(problem = next(option, value)).isEmpty())
                return problem;
            // The value must be three space-separated components from 0 to 1, red first. Each is
            // scaled to 0–255 and shifted one byte further than the last: "1 0.5 0" gives 255 |
            // 128 << 8 = 0x80FF, since lround(127.5) is 128. The change is queued only after the
            // third component; the test below reports any malformed value.
            const QStringList parts = value.simplified().split(QLatin1Char(' '));
            qint32 color = 0;
            for (qsizetype i = 0; i < 3 && parts.size() == 3; ++i) {
                const auto part = number(parts[i], 0, 1);
                if (!part)
                    break;
                color |= static_cast<qint32>(std::lround(*part * 255)) << (8 * i);
                if (i == 2)
                    changes.append([color](StampSettings& s) { s.colorValue = color; });
            }
            if (parts.size() != 3 || !number(parts[0], 0, 1) || !number(parts[1], 0, 1) ||
                !number(parts[2], 0, 1))
                return QStringLiteral("-color \"%1\": expected three numbers from 0 to 1")
                    .arg(value);
        } else if (option == QLatin1String("-pages")) {
            if (!(problem = next(option, value)).isEmpty())
                return problem;
            const auto pages = normalizedPages(value);
            if (!pages)
                return QStringLiteral("-pages \"%1\": expected %2")
                    .arg(value, settings::expectedText(Option::Pages));
            changes.append([p = *pages](StampSettings& s) { s.pages = p; });
        } else if (option == QLatin1String("-opacity")) {
            if (!(problem = next(option, value)).isEmpty())
                return problem;
            // The fraction becomes a percentage, so 0.5 gives 50 and 0.333 gives 33. The lower
            // bound of 0.01 keeps the result at 1 or more.
            const auto opacity = number(value, 0.01, 1);
            if (!opacity)
                return QStringLiteral("-opacity \"%1\": expected a number from 0.01 to 1")
                    .arg(value);
            changes.append([o = *opacity](StampSettings& s) {
                s.opacityPercent = static_cast<int>(std::lround(o * 100));
            });
        } else if (option == QLatin1String("-rotate")) {
            if (!(problem = next(option, value)).isEmpty())
                return problem;
            const auto angle = settings::numberFrom(Option::Angle, value);
            if (!angle)
                return QStringLiteral("-rotate \"%1\": expected %2")
                    .arg(value, settings::expectedText(Option::Angle));
            changes.append([a = *angle](StampSettings& s) { s.angle = a; });
        } else if (option == QLatin1String("-underneath")) {
            // This is a bare switch and consumes no value.
            changes.append([](StampSettings& s) { s.underneath = true; });
        } else if (option == QLatin1String("-bates") || option == QLatin1String("-bates-digits")) {
            if (!(problem = next(option, value)).isEmpty())
                return problem;
            // One branch serves both options. The row picks the bounds checked here and the field
            // the change writes.
            const Option row =
                option == QLatin1String("-bates") ? Option::BatesStart : Option::BatesDigits;
            const auto n = settings::numberFrom(row, value);
            if (!n)
                return QStringLiteral("%1 \"%2\": expected %3")
                    .arg(option, value, settings::expectedText(row));
            changes.append([row, n = static_cast<int>(*n)](StampSettings& s) {
                (row == Option::BatesStart ? s.batesStart : s.batesDigits) = n;
            });
        } else {
            return QStringLiteral("%1 is not an option a preset's stamp takes").arg(option);
        }
    }
    if (!text)
        return QStringLiteral("the stamp line has no -add-text or -add-image");
    return QString();
}

} // namespace

QString shellQuoted(const QString& word) {
    static const QString plain =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.,/:%+=@");
    // An empty word is quoted so that it still counts as a word; it becomes ''. Any character
    // outside the plain set also forces quotes.
    bool needsQuotes = word.isEmpty();
    for (const QChar c : word)
        needsQuotes = needsQuotes || !plain.contains(c);
    if (!needsQuotes)
        return word;
    // Inside single quotes only the quote itself is special, so each quote is closed, escaped and
    // reopened: it's becomes 'it'\''s'.
    QString quoted = QStringLiteral("'") +
                     QString(word).replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
                     QLatin1Char('\'');
    return quoted;
}

std::optional<StampSettings> stampFromLine(const QString& line, QString* error) {
    // The line is trimmed before it is split. No folder is given, so relative picture paths stay
    // relative.
    const std::optional<QStringList> words = splitShellWords(line.trimmed());
    QList<Change> changes;
    const QString problem =
        words ? readStampWords(*words, changes) : QStringLiteral("a quote is not closed");
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return std::nullopt;
    }
    // The changes are applied to a default StampSettings only when every word was accepted. The
    // error is written only if the caller gave a place for it.
    StampSettings stamp;
    for (const Change& change : changes)
        change(stamp);
    return stamp;
}

QString stampLineOf(const StampSettings& stamp) {
    return line(stampWords(stamp));
}

QString presetFileText(const QString& name, const presets::Values& values) {
    StampSettings s;
    {
        // The braces end the overlay right after the read, so only readStampSettings() sees the
        // preset's values.
        SettingsOverlay preset(values, SettingsOverlay::Beneath::Defaults);
        s = StoredSettings().readStampSettings();
    }
    using settings::Option;
    // The header comes first, then a comment with the preset's name, with line breaks turned into
    // spaces so the comment stays on one line, then the first stamp line.
    QStringList lines{kHeader,
                      QStringLiteral("# The Velatrix preset \"%1\": the stamp, then the run's "
                                     "options (velatrix --stamp --preset-file FILE).")
                          .arg(QString(name).replace(QLatin1Char('\n'), QLatin1Char(' '))),
                      line(stampWords(s))};
    lines += s.stampList; // the further stamps, each a stamp line already
    const QStringList kind = kindWords(s);
    if (!kind.isEmpty())
        lines.append(line(kind));
    // Colour and edge distance are always written, even when they hold their default values.
    lines.append(line({QStringLiteral("--color"), colorHex(s.colorValue)}));
    lines.append(line({optionName(Option::EdgeDistance), numberText(s.edgeDistance)}));
    // The source-folder mode is written in place of any stored output folder. An empty folder with
    // another mode writes no output line.
    if (s.outputMode == OutputMode::SourceFolder)
        lines.append(QStringLiteral("--beside-source"));
    else if (!s.outputFolder.isEmpty())
        lines.append(line({QStringLiteral("--output-folder"), s.outputFolder}));
    lines.append(
        line({optionName(Option::ExistingResult), existingResultText(s.existingResult).toLower()}));
    lines.append(switchWord(Option::KeepFolderStructure, s.keepFolderStructure));
    // A pattern equal to the default writes no line.
    if (s.resultNamePattern != QLatin1String(kDefaultResultNamePattern))
        lines.append(line({optionName(Option::ResultName), s.resultNamePattern}));
    lines.append(switchWord(Option::KeepModifiedTime, s.keepModifiedTime));
    if (s.jobs > 0) // else one per processor core, the default
        lines.append(line({optionName(Option::ParallelJobs), QString::number(s.jobs)}));
    // The text ends with a newline, so the last line is complete.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

PresetFileRead readPresetText(const QString& text, const QString& folder) {
    PresetFileRead read;
    QList<Change> stampChanges;
    QStringList furtherStamps;
    QStringList runOptions;
    bool stampSeen = false;
    bool first = true;
    // Splitting on '\n' alone still reads Windows files, because trimmed() removes the trailing
    // '\r'.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString content = lines[i].trimmed();
        if (content.isEmpty() || content.startsWith(QLatin1Char('#')))
            continue;
        const auto at = [i](const QString& reason) {
            // Line numbers count from 1 and include blank and comment lines, so they match the
            // line numbers of the file as written.
            return QStringLiteral("line %1: %2").arg(i + 1).arg(reason);
        };
        // The header is optional and is recognised only on the first line with content. A later
        // velatrix-stamps line is read as a stamp and refused there as an unknown option.
        const bool header = first && content.startsWith(QLatin1String("velatrix-stamps"));
        first = false;
        if (header) {
            if (content.simplified() != kHeader) {
                read.error =
                    at(QStringLiteral("\"%1\" is a version this program cannot read").arg(content));
                return read;
            }
            continue;
        }
        const std::optional<QStringList> words = splitShellWords(content);
        if (!words) {
            read.error = at(QStringLiteral("a quote is not closed"));
            return read;
        }
        // The run options from every "--" line, wherever it stands, are gathered into one list and
        // parsed once after the loop, so their errors carry no line number.
        if (content.startsWith(QLatin1String("--"))) {
            runOptions += *words;
            continue;
        }
        if (stampSeen) {
            // The stamps after the first are the preset's stamp list, each checked as a stamp.
            QList<Change> unused;
            // Further stamps are checked only for errors, and their changes are thrown away. The
            // line is kept as written unless a relative picture path was made absolute, in which
            // case the words are quoted again.
            QStringList resolved = *words;
            if (const QString problem = readStampWords(*words, unused, folder, &resolved);
                !problem.isEmpty()) {
                read.error = at(problem);
                return read;
            }
            furtherStamps.append(resolved == *words ? content : line(resolved));
            continue;
        }
        // The first stamp line sets the stamp itself, and its changes wait until the whole file
        // has been read. A file without a stamp line leaves the stamp as it is read below.
        stampSeen = true;
        if (const QString problem = readStampWords(*words, stampChanges, folder);
            !problem.isEmpty()) {
            read.error = at(problem);
            return read;
        }
    }
    const CommandLine options = parseStampOptions(runOptions);
    if (options.mode == CommandLine::Mode::Bad) {
        read.error = options.error;
        return read;
    }
    // This overlay, empty over the defaults, lives until the function returns, so the read, the
    // write and currentValues() below all go through it.
    SettingsOverlay preset({}, SettingsOverlay::Beneath::Defaults);
    StampSettings s = StoredSettings().readStampSettings();
    for (const Change& change : stampChanges)
        change(s);
    s.stampList = furtherStamps;
    // The run options are applied after the stamp line and the stamp list, so where both set a
    // field, the run option is applied last.
    s = options.applied(s);
    // Writing the settings and reading them back through presets::currentValues() turns them into
    // the preset's values.
    writeStampSettings(s);
    read.values = presets::currentValues();
    return read;
}

PresetFileRead readPresetFile(const QString& path) {
    QFile file(path);
    // If the file cannot be opened, the error gives the path and Qt's reason.
    if (!file.open(QIODevice::ReadOnly)) {
        return {
            {},
            QStringLiteral("%1: the preset file cannot be read: %2").arg(path, file.errorString())};
    }
    const QByteArray bytes = file.readAll();
    const QString text = QString::fromUtf8(bytes);
    // Invalid UTF-8 is replaced while decoding, so encoding the text again no longer gives the
    // same bytes; that difference is the test.
    if (text.toUtf8() != bytes)
        return {{}, QStringLiteral("%1: the preset file is not UTF-8 text").arg(path)};
    // Picture paths are resolved against the file's own folder. Errors come back in the form
    // "path: line N: reason".
    PresetFileRead read = readPresetText(text, QFileInfo(path).absolutePath());
    if (!read.error.isEmpty())
        read.error = path + QStringLiteral(": ") + read.error;
    return read;
}
