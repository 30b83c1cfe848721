#pragma once

// Stamps a text onto every page of one PDF file and writes the result safely.

#include "StampOptions.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace cpdf {

class Stamper {
public:
    // Warnings (such as a rebuilt page tree) go to the given stream.
    Stamper(StampOptions options, std::ostream& warnings);

    // Reads the input, stamps every page and writes the output; throws Failure. On any failure
    // no output file is left behind and an existing file of the output's name is unchanged.
    void run();

    int pageCount() const { return pageCount_; }

private:
    void warnTextLargerThanPages(const std::vector<int>& pages) const;

    StampOptions options_;
    std::ostream& warnings_;
    int pageCount_ = 0;
};

// The whole tool: parses the arguments (without the program name), runs, prints the result
// line or the help, and returns the exit code.
int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Path of the temporary output being written, or empty; a signal handler may delete it.
const char* pendingTemporaryFile();

} // namespace cpdf
