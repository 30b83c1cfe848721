#pragma once

// A temporary file beside the final output that becomes the output only when committed.

#include <cstdio>
#include <filesystem>
#include <string>

namespace cpdf {

// Paths arrive as UTF-8 on every platform.
inline std::filesystem::path pathFromUtf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

class OutputFile {
public:
    // Creates the temporary file in the output's folder (target is UTF-8); throws
    // Failure(UnwritableOutput).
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

    std::string subject_; // the output as given, for messages
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    FILE* file_ = nullptr;
    bool committed_ = false;
};

} // namespace cpdf
