// cpdf: stamps a text onto every page of a PDF file, or takes its stamps off again. See
// "cpdf -help".
//
// What the tool says, for people and for the programs that run it:
// - standard output: "next-bates N" where the text uses %Bates; nothing else.
// - standard error: one line per message, in the form Messages.h describes:
//     cpdf: FILE: warning: CODE: TEXT   (any number, the run goes on)
//     cpdf: FILE: REASON                (a failure: always the last line)
//   with control characters in FILE, TEXT and REASON written as \xHH.
// - the exit code: 0 success, else the failure's kind (ExitCode in StampOptions.h).
// - a request to terminate (SIGINT, SIGTERM, SIGHUP) ends the tool by that signal, its
//   temporary output removed; once asked, it never puts an output in place.

#include "CommandLine.h"
#include "Messages.h"
#include "OutputFile.h"
#include "StampRemover.h"
#include "Stamper.h"

#include <iostream>
#include <new>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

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
        case cpdf::Request::RemoveStamps: {
            subject = commandLine.options.input;
            cpdf::StampRemover remover(std::move(commandLine.options), err);
            remover.run();
            return 0;
        }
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
        err << cpdf::failureLine(f.subject(), f.what());
        return static_cast<int>(f.code());
    } catch (const std::bad_alloc&) {
        err << cpdf::failureLine(subject, "out of memory");
    } catch (const std::exception& e) {
        err << cpdf::failureLine(subject, std::string("unexpected error: ") + e.what());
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
    cpdf::installTerminationHandlers();
    return runTool(args, std::cout, std::cerr);
}
#else
int main(int argc, char** argv) {
    cpdf::installTerminationHandlers();
    std::vector<std::string> args(argv + 1, argv + argc);
    return runTool(args, std::cout, std::cerr);
}
#endif
