#pragma once

#include <QByteArray>
#include <QString>

class FileList;

// The example PDFs installed in "Samples" beside the program. The first start records their
// full paths, scrambled, under the setting "Snapshot"; "Load Sample/Example Files" adds those
// that still exist and are not listed yet, then offers to open their folder.

// The key both scrambling directions use.
inline constexpr char kSampleKey[] = "marigold";

// Keyed character scrambling of 8-bit text: each code a becomes a + k (less 255 when above
// 255), k the code of the next key character, the key repeating. unscrambleText inverts it for
// every code from 1 to 255. Both keep the length; an empty key leaves the text as it is.
QByteArray scrambleText(const QByteArray& text, const QByteArray& key);
QByteArray unscrambleText(const QByteArray& text, const QByteArray& key);

// The folder that holds the running program, with native separators.
QString sampleProgramFolder();

// Records the files of programFolder/Samples under "Snapshot" (an empty value when there are
// none, so that the next start tries again).
void recordSampleFiles(const QString& programFolder = sampleProgramFolder());

// The start-up step: records the samples unless "Snapshot" already holds a list.
void recordSampleFilesOnFirstStart(const QString& programFolder = sampleProgramFolder());

// "Load Sample/Example Files": adds every recorded sample that exists and is not yet listed
// (exact, case-sensitive comparison), then always asks whether to open the samples folder and
// opens it on Yes. Failures show MainWindow's error report for PushButton8_Click.
void loadSampleFilesInto(FileList& list, const QString& programFolder = sampleProgramFolder());
