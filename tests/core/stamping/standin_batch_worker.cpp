// A test-only program that stands in for the PDF tool's batch mode where a test needs a worker
// whose answers it controls. "-help" names -batch. With -batch it reads one job a line and
// acts on the job's first argument:
//   answer CODE LINE   a result with exit CODE, LINE on its error channel, "next-bates 7" on
//                      its output channel
//   noise CODE LINE    first a line that is not JSON and a result for another id, then as
//                      answer
//   die                ends by a signal in the middle of the job
//   hang               never answers
// Arguments hold no quotes or backslashes, so the job is read with plain searches.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The string after `"key":"` in the line.
std::string field(const std::string& line, const std::string& key) {
    const std::string mark = "\"" + key + "\":\"";
    const std::size_t at = line.find(mark);
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + mark.size();
    return line.substr(from, line.find('"', from) - from);
}

std::vector<std::string> arguments(const std::string& line) {
    std::vector<std::string> args;
    std::size_t at = line.find("\"args\":[");
    if (at == std::string::npos)
        return args;
    at += 8;
    while (at < line.size() && line[at] == '"') {
        const std::size_t end = line.find('"', at + 1);
        args.push_back(line.substr(at + 1, end - at - 1));
        at = end + 1;
        if (at < line.size() && line[at] == ',')
            ++at;
    }
    return args;
}

void answer(const std::string& id, const std::string& code, const std::string& message) {
    std::cout << "{\"v\":1,\"id\":\"" << id << "\",\"exit\":" << code
              << ",\"stdout\":[\"next-bates 7\"],\"stderr\":[\"" << message << "\"]}\n"
              << std::flush;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc > 1 && std::string(argv[1]) == "-help") {
        std::cout << "Usage: cpdf -batch\n";
        return 0;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::string id = field(line, "id");
        const std::vector<std::string> args = arguments(line);
        const std::string what = args.empty() ? "" : args[0];
        if (what == "die") {
            std::raise(SIGKILL);
        } else if (what == "hang") {
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        } else if (what == "noise" && args.size() >= 3) {
            std::cout << "not a result\n";
            answer(id + "0", "9", "for another call");
            answer(id, args[1], args[2]);
        } else if (what == "answer" && args.size() >= 3) {
            answer(id, args[1], args[2]);
        }
    }
    return 0;
}
