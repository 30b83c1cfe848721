#pragma once

// The tool's command line: what it asks for, and the help and version texts.

#include "StampOptions.h"

#include <string>
#include <vector>

namespace cpdf {

// Batch: "-batch", which the tool runs only as its sole argument (BatchMode.h).
enum class Request { Stamp, RemoveStamps, Help, Version, Batch };

struct CommandLine {
    Request request = Request::Stamp;
    StampOptions options;
};

// Reads the arguments after the program name; throws Failure(BadCommandLine) naming the
// offending argument.
CommandLine parseCommandLine(const std::vector<std::string>& args);

std::string helpText();
std::string versionText();

} // namespace cpdf
