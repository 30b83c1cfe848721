// A test-only program that stands in for the PDF tool where a test needs a program whose run
// time and outcome it controls: it writes the given lines to its error channel, waits until a
// release file appears (so a test decides exactly how long it runs), and exits with the given
// code.
//
//   standin_tool [--stderr LINE]... [--wait-for FILE] [--exit CODE]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

int main(int argc, char* argv[]) {
    const char* waitFor = nullptr;
    int exitCode = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--stderr") == 0) {
            std::fprintf(stderr, "%s\n", argv[i + 1]);
        } else if (std::strcmp(argv[i], "--wait-for") == 0) {
            waitFor = argv[i + 1];
        } else if (std::strcmp(argv[i], "--exit") == 0) {
            exitCode = std::atoi(argv[i + 1]);
        }
    }
    std::fflush(stderr);
    while (waitFor && !std::filesystem::exists(waitFor))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return exitCode;
}
