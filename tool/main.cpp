// cpdf: stamps a text onto every page of a PDF file. See "cpdf -help".

#include "Stamper.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// A run ended from outside (the program closing, Ctrl+C) leaves no temporary file behind.
extern "C" void removeTemporaryAndExit(int signalNumber) {
    const char* path = cpdf::pendingTemporaryFile();
    if (path && path[0] != '\0') {
#ifdef _WIN32
        std::remove(path);
#else
        ::unlink(path);
#endif
    }
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

} // namespace

#ifdef _WIN32
// Arguments arrive as UTF-16 and are handed on as UTF-8, so texts and paths in any script work.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        int n = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(n > 0 ? n - 1 : 0, '\0');
        if (n > 1) {
            WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, arg.data(), n, nullptr, nullptr);
        }
        args.push_back(std::move(arg));
    }
    for (int s : {SIGINT, SIGTERM}) {
        std::signal(s, removeTemporaryAndExit);
    }
    return cpdf::runTool(args, std::cout, std::cerr);
}
#else
int main(int argc, char** argv) {
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(s, removeTemporaryAndExit);
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    return cpdf::runTool(args, std::cout, std::cerr);
}
#endif
