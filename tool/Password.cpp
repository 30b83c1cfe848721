/*
 * Fetches the password of a protected input from the first line of a small regular file, checked
 * before it is opened, or from an environment variable. Each refusal is thrown as a command-line
 * failure naming -password-file.
 */
#include "Password.h"

#include "OutputFile.h"
#include "StampOptions.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace cpdf {

namespace {

// A password file holds one line; anything larger is a mistake (a PDF given by accident), and
// reading it whole would only waste memory.
constexpr std::uintmax_t kLargestPasswordFile = 64 * 1024;

[[noreturn]] void refuse(const std::string& reason) {
    throw Failure(ExitCode::BadCommandLine, "-password-file",
                  reason + " (run \"cpdf -help\" for the accepted arguments)");
}

} // namespace

std::string readPasswordFile(const std::string& path) {
    if (path.empty()) {
        refuse("the password file path is empty");
    }
    std::error_code ec;
    const std::filesystem::path file = pathFromUtf8(path);
    // With the error code given, a failed lookup leaves a status that exists() reports false, so
    // an unreachable path is refused as missing instead of throwing.
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) {
        refuse("\"" + path + "\" does not exist");
    }
    if (!std::filesystem::is_regular_file(status)) {
        refuse("\"" + path + "\" is not a regular file");
    }
    // The size is checked before reading; a failed size query also sets ec and is refused.
    if (std::filesystem::file_size(file, ec) > kLargestPasswordFile || ec) {
        refuse("\"" + path + "\" is too large for a password file");
    }
    std::ifstream in(file, std::ios::binary);
    std::string line;
    // An empty file only sets the fail and end flags, so it yields an empty password; only a bad
    // stream refuses.
    if (!in || (!std::getline(in, line) && in.bad())) {
        refuse("\"" + path + "\" cannot be read");
    }
    // Drops the carriage return that a "\r\n" line end leaves after getline.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

std::optional<std::string> passwordFromEnvironment() {
    const char* value = std::getenv(kPasswordVariable);
    if (!value) {
        return std::nullopt;
    }
    return std::string(value);
}

} // namespace cpdf
