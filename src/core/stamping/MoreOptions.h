#pragma once

#include "core/stamping/StampSettings.h"

#include <QString>

#include <optional>

// The stamp options beyond the main window's controls (pages, opacity, angle, layer, distance
// from the edge, Bates numbers, what to do with an existing result, keeping the modified time,
// parallel tool processes, a picture in place of the text). The settings store keeps them; the
// window's More Options dialog and the command line change them. A store without them reads as the
// defaults, which stamp exactly as the window always did.

// The pages text in the form the tool takes: blanks removed, lower case. Nothing when the text
// is not "all", "first", "last", "odd", "even" or a list of page numbers and ranges such as
// "1,3-5,8-" (pages count from 1).
std::optional<QString> normalizedPages(const QString& text);

// "Replace", "Skip", "Number" and back (any letter case); nothing for another text.
QString existingResultText(ExistingResult policy);
std::optional<ExistingResult> existingResultFrom(const QString& text);

// "Own", "Scale", "Width", "Height" and back (any letter case); nothing for another text.
QString imageSizingText(ImageSizing sizing);
std::optional<ImageSizing> imageSizingFrom(const QString& text);

// The sizes a picture may be given: a scale from 0.001 to 1000, or a width or height from 0.01
// to 100000 points (the tool's own limits). Own size takes no value.
struct ImageSizeRange {
    double low = 0;
    double high = 0;
};
ImageSizeRange imageSizeRange(ImageSizing sizing);
bool isUsableImageSize(ImageSizing sizing, double size);

// The highest page a PDF picture may be taken from.
constexpr int kLastImagePage = 1000000000;

// Fills the More Options fields of `settings` from the settings store. A stored value that is
// missing or unusable gives the default of its field, so a damaged store never stops a run.
void readStoredMoreOptions(StampSettings& settings);

// Stores the More Options fields of `settings` (the pages text normalized). The picture's path
// is stored only when there is one, so a path kept while the picture is not chosen stays.
void writeStoredMoreOptions(const StampSettings& settings);
