#pragma once

// Where the tool takes the password of a protected input from. A password is never an
// argument: every user of the machine can read a process's arguments. It comes from the first
// line of a file (-password-file FILE), or else from the environment variable CPDF_PASSWORD.

#include <optional>
#include <string>

namespace cpdf {

// The environment variable that holds a password when no -password-file is given.
inline constexpr const char* kPasswordVariable = "CPDF_PASSWORD";

// The first line of `path`, without its line end ("\n" or "\r\n"); the rest of the file is
// ignored. Throws Failure(BadCommandLine) naming -password-file when the file cannot be read,
// is not a regular file or is larger than a password file can sensibly be.
std::string readPasswordFile(const std::string& path);

// The value of CPDF_PASSWORD, when it is set.
std::optional<std::string> passwordFromEnvironment();

} // namespace cpdf
