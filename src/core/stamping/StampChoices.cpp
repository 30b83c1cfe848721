/*
 * Builds the fixed option lists for stamping as English value strings, and maps a value to the
 * text a list shows through Qt's translation under the "StampChoices" context. Entries wrapped in
 * QT_TRANSLATE_NOOP are only marked for extraction, so the lists keep their English values.
 * shownText translates a value when it is displayed.
 */
#include "core/stamping/StampChoices.h"

#include <QCoreApplication>

namespace StampChoices {
namespace {

// The entries whose shown text follows the user's language are marked for translation; the
// marks leave the stored and engine values (the English texts) as they are.
QStringList valuesOf(std::initializer_list<const char*> entries) {
    QStringList values;
    // Each literal is read as Latin-1, so entries must stay within that range.
    for (const char* entry : entries)
        values.append(QString::fromLatin1(entry));
    return values;
}

} // namespace

// Stored settings name a position by its index, so reordering or inserting entries changes what
// saved settings mean.
QStringList positions() {
    return valuesOf(
        {QT_TRANSLATE_NOOP("StampChoices", "Top"), QT_TRANSLATE_NOOP("StampChoices", "Top Left"),
         QT_TRANSLATE_NOOP("StampChoices", "Top Right"), QT_TRANSLATE_NOOP("StampChoices", "Left"),
         QT_TRANSLATE_NOOP("StampChoices", "Bottom Left"),
         QT_TRANSLATE_NOOP("StampChoices", "Bottom"),
         QT_TRANSLATE_NOOP("StampChoices", "Bottom Right"),
         QT_TRANSLATE_NOOP("StampChoices", "Right"), QT_TRANSLATE_NOOP("StampChoices", "Diagonal"),
         QT_TRANSLATE_NOOP("StampChoices", "Reverse-Diagonal"),
         QT_TRANSLATE_NOOP("StampChoices", "Center")});
}

// Font names are names of the fonts themselves, the same in every language.
QStringList fonts() {
    return valuesOf({"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic", "Helvetica",
                     "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique", "Courier",
                     "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique", "Symbol",
                     "ZapfDingbats"});
}

QStringList fontSizes() {
    QStringList sizes;
    // Inclusive bounds give 65 entries: index 0 is "8" and index 64 is "72".
    for (int size = 8; size <= 72; ++size)
        sizes.append(QString::number(size));
    return sizes;
}

QStringList fileDates() {
    return valuesOf({QT_TRANSLATE_NOOP("StampChoices", "Date Created"),
                     QT_TRANSLATE_NOOP("StampChoices", "Date Modified"),
                     QT_TRANSLATE_NOOP("StampChoices", "Date Accessed")});
}

// The layout is stored by its text, so changing an English entry breaks settings that were saved
// with the old text.
QStringList fileDateLayouts() {
    return valuesOf({QT_TRANSLATE_NOOP("StampChoices", "Timestamp And Datestamp"),
                     QT_TRANSLATE_NOOP("StampChoices", "Datestamp And Timestamp"),
                     QT_TRANSLATE_NOOP("StampChoices", "Timestamp"),
                     QT_TRANSLATE_NOOP("StampChoices", "Datestamp")});
}

QString shownText(const QString& value) {
    // translate wants a const char* key; the named local keeps the UTF-8 bytes alive through the
    // call.
    const QByteArray source = value.toUtf8();
    // When no translation is found, Qt returns the source text, so font names and sizes come back
    // unchanged.
    return QCoreApplication::translate("StampChoices", source.constData());
}

} // namespace StampChoices
