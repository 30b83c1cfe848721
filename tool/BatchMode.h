#pragma once

// The batch mode: one tool process stamps many files, so that process start, fontconfig's
// configuration, font look-ups and loaded font faces are paid once rather than per file.
//
// `cpdf -batch` reads jobs from standard input, one JSON object a line (UTF-8):
//   {"v":1,"id":"any string","args":["-add-text","Paid","in.pdf","-o","out.pdf"]}
// where "args" is exactly the argument list of a one-file call (without the program name), and
// writes one result line per job to standard output as the job ends, in the order of the jobs:
//   {"v":1,"id":"same","exit":0,"stdout":["next-bates 5"],"stderr":["cpdf: in.pdf: warning: ..."]}
// "exit", "stdout" and "stderr" are what the one-file call gives: its exit code and the lines it
// prints. A line that is not such a job (not JSON, another "v", no "args", longer than
// kLongestJobLine bytes) gets a result with exit code 2 and the reason on "stderr"; its "id" is
// echoed where it can be read, else null. Blank lines are skipped. Unknown members of a job
// are ignored, so later versions may add some. At the end of the input the batch ends with
// exit code 0 once the job under way is done. A request to terminate ends the job under way as
// it ends a one-file call: its temporary output removed, nothing put in place.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cpdf {

constexpr int kBatchProtocolVersion = 1;
// The longest job line read; a longer one is answered with exit code 2 and skipped.
constexpr std::size_t kLongestJobLine = 1 << 20;

struct BatchJob {
    std::optional<std::string> id; // absent where the line gave none that could be read
    std::vector<std::string> args;
    std::string fault; // why the line is not a job; empty for a job
};

// Reads one job line (without its line break). Never throws.
BatchJob readJobLine(std::string_view line);

// The result line of a job, with its line break. Text that is not UTF-8 is written with
// U+FFFD in place of each bad byte, so the line is always valid JSON.
std::string resultLine(const std::optional<std::string>& id, int exitCode, std::string_view out,
                       std::string_view err);

// Runs jobs from `in` until its end; returns the exit code of the batch (0).
int runBatch(std::istream& in, std::ostream& out);

// The tool's entry: "-batch" alone runs the batch mode, anything else one call (ToolRun.h).
int runToolOrBatch(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err);

} // namespace cpdf
