#pragma once

// A temporary file beside the final output that becomes the output only when committed. Where
// the system allows it the file has no name until then (O_TMPFILE), so a killed tool leaves
// nothing behind; elsewhere it is named ".NAME.cpdf-XXXXXX" after the output.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

namespace cpdf {

// Paths arrive as UTF-8 on every platform.
inline std::filesystem::path pathFromUtf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Checks before anything is read: the input is a regular file; the output is not the input
// (under any spelling or link), nor a folder, device or pipe. Throws Failure.
void checkPaths(const std::string& inputPath, const std::string& outputPath);

// Installs the handlers of the requests to terminate (SIGINT, SIGTERM, SIGHUP; on Windows
// SIGINT and SIGTERM): the temporary output, if any, is removed and the tool ends at once, by
// the signal, so it never puts an output in place once asked to terminate. While an output is
// being put in place these signals are held back: a request that came before the rename
// removes the temporary file instead, one that comes during it takes effect after it.
void installTerminationHandlers();

class OutputFile {
public:
    // Creates the temporary file in the output's folder (target is UTF-8), with the permissions
    // of an existing output of that name; throws Failure(UnwritableOutput).
    explicit OutputFile(const std::string& target);
    ~OutputFile(); // removes the temporary file unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    FILE* stream() const { return file_; }
    bool hasWriteError() const;
    // Closes the temporary file and renames it to the target; throws Failure(UnwritableOutput).
    void commit();

private:
    void discard() noexcept;
#ifndef _WIN32
    std::string temporaryPattern() const;
    int openUnnamed();
    int openNamed();
    void linkUnnamed(int fd);
#endif

    std::string subject_; // the output as given, for messages
    std::filesystem::path target_;
    std::filesystem::path folder_;
    std::filesystem::path temporary_; // empty while the file has no name
    FILE* file_ = nullptr;
    bool unnamed_ = false;
    bool committed_ = false;
};

// Turns an error met while `file` was being written from `input` into the tool's failure: the
// output could not be written, or the input showed damage that opening it did not reveal.
[[noreturn]] void throwWritingFailure(const OutputFile& file, const std::string& input,
                                      const std::string& output, const std::exception& e);

} // namespace cpdf
