#pragma once

// Reads a file named on the command line (a font, a picture, a stamp list) whole, before any
// PDF is read.

#include <memory>
#include <string>

namespace cpdf {

// What the file is, for its messages: "-font-file", "font file", "font" give "the font file
// does not exist", "is not a regular file (...), not a font", "is larger than 256 MB, more
// than any font", each followed by " (-font-file)".
struct OptionFileRole {
    std::string option;
    std::string fileNoun;
    std::string contentNoun;
};

// A regular file of at most `largest` bytes, opened without waiting (a pipe or a device is
// refused at once, never read). Throws Failure(BadCommandLine) naming the path.
std::shared_ptr<const std::string>
readOptionFile(const std::string& path, unsigned long long largest, const OptionFileRole& role);

// Throws Failure(BadCommandLine) naming the path, the reason followed by " (OPTION)".
[[noreturn]] void refuseOptionFile(const std::string& path, const std::string& reason,
                                   const OptionFileRole& role);

} // namespace cpdf
