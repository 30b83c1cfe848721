#pragma once

// A temporary file beside the final output that becomes the output only when committed.

#include <cstdio>
#include <filesystem>

namespace cpdf {

class OutputFile {
public:
    // Creates the temporary file in the output's folder; throws Failure(UnwritableOutput).
    explicit OutputFile(std::filesystem::path target);
    ~OutputFile(); // removes the temporary file unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    FILE* stream() const { return file_; }
    bool hasWriteError() const;
    // Closes the temporary file and renames it to the target; throws Failure(UnwritableOutput).
    void commit();

private:
    void discard() noexcept;

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    FILE* file_ = nullptr;
    bool committed_ = false;
};

} // namespace cpdf
