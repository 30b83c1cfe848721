#pragma once

// One call of the tool: parses the arguments (without the program name), stamps, and prints
// what the command line prints (the help, the version, "next-bates N", warnings and the
// failure). Both the command line and each job of the batch mode run through here, so a job
// gives exactly what the same arguments give on the command line.

#include <iosfwd>
#include <string>
#include <vector>

namespace cpdf {

class SharedFonts;

// When the documents a call read are freed: as the call ends, or, for the one call of a process
// that exits right after it, by the process's end (freeing a parsed document object by object
// costs a twentieth of a run on a file of many small pages).
enum class DocumentRelease { AtCallEnd, AtProcessExit };

// Returns the exit code. `fonts`, where given, holds the font look-ups and loaded faces kept
// from earlier calls of the same process; without it each call finds its fonts anew.
int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            SharedFonts* fonts = nullptr, DocumentRelease release = DocumentRelease::AtCallEnd);

} // namespace cpdf
