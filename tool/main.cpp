// cpdf: stamps a text onto every page of a PDF file. See "cpdf -help".

#include "CommandLine.h"
#include "OutputFile.h"
#include "Stamper.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <new>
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

// Parses the arguments (without the program name), runs, prints the help, the version or the
// failure, and returns the exit code.
int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string subject = "cpdf";
    try {
        cpdf::CommandLine commandLine = cpdf::parseCommandLine(args);
        switch (commandLine.request) {
        case cpdf::Request::Help:
            out << cpdf::helpText();
            return 0;
        case cpdf::Request::Version:
            out << cpdf::versionText();
            return 0;
        case cpdf::Request::Stamp:
            break;
        }
        subject = commandLine.options.input;
        cpdf::Stamper stamper(std::move(commandLine.options), err);
        stamper.run();
        if (auto next = stamper.nextBates()) {
            out << "next-bates " << *next << "\n";
        }
        return 0;
    } catch (const cpdf::Failure& f) {
        err << "cpdf: " << f.subject() << ": " << f.what() << "\n";
        return static_cast<int>(f.code());
    } catch (const std::bad_alloc&) {
        err << "cpdf: " << subject << ": out of memory\n";
    } catch (const std::exception& e) {
        err << "cpdf: " << subject << ": unexpected error: " << e.what() << "\n";
    }
    return static_cast<int>(cpdf::ExitCode::Internal);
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
    return runTool(args, std::cout, std::cerr);
}
#else
int main(int argc, char** argv) {
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(s, removeTemporaryAndExit);
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    return runTool(args, std::cout, std::cerr);
}
#endif
