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
// - with -batch alone, one job a line on standard input and one result line per job on
//   standard output (BatchMode.h).
// - a request to terminate (SIGINT, SIGTERM, SIGHUP) ends the tool by that signal, its
//   temporary output removed; once asked, it never puts an output in place.

#include "BatchMode.h"
#include "OutputFile.h"
#include "ToolRun.h"

#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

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
    return cpdf::runToolOrBatch(args, std::cin, std::cout, std::cerr);
}
#else
int main(int argc, char** argv) {
    cpdf::installTerminationHandlers();
    std::vector<std::string> args(argv + 1, argv + argc);
    return cpdf::runToolOrBatch(args, std::cin, std::cout, std::cerr);
}
#endif
