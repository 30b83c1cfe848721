#include "core/stamping/StampChoices.h"

namespace StampChoices {

QStringList positions() {
    return {QStringLiteral("Top"),          QStringLiteral("Top Left"),
            QStringLiteral("Top Right"),    QStringLiteral("Left"),
            QStringLiteral("Bottom Left"),  QStringLiteral("Bottom"),
            QStringLiteral("Bottom Right"), QStringLiteral("Right"),
            QStringLiteral("Diagonal"),     QStringLiteral("Reverse-Diagonal"),
            QStringLiteral("Center")};
}

QStringList fonts() {
    return {QStringLiteral("Times-Roman"),
            QStringLiteral("Times-Bold"),
            QStringLiteral("Times-Italic"),
            QStringLiteral("Times-BoldItalic"),
            QStringLiteral("Helvetica"),
            QStringLiteral("Helvetica-Bold"),
            QStringLiteral("Helvetica-Oblique"),
            QStringLiteral("Helvetica-BoldOblique"),
            QStringLiteral("Courier"),
            QStringLiteral("Courier-Bold"),
            QStringLiteral("Courier-Oblique"),
            QStringLiteral("Courier-BoldOblique"),
            QStringLiteral("Symbol"),
            QStringLiteral("ZapfDingbats")};
}

QStringList fontSizes() {
    QStringList sizes;
    for (int size = 8; size <= 72; ++size)
        sizes.append(QString::number(size));
    return sizes;
}

QStringList fileDates() {
    return {QStringLiteral("Date Created"), QStringLiteral("Date Modified"),
            QStringLiteral("Date Accessed")};
}

QStringList fileDateLayouts() {
    return {QStringLiteral("Timestamp And Datestamp"), QStringLiteral("Datestamp And Timestamp"),
            QStringLiteral("Timestamp"), QStringLiteral("Datestamp")};
}

} // namespace StampChoices
