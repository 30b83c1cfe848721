/*
 * Runs one invocation of the tool: parses the arguments, then prints help or version text, removes
 * stamps, or stamps. When stamping yields a next Bates number, it prints it to out. Any exception
 * becomes one failure line on err plus an exit code.
 */
#include "ToolRun.h"

#include "CommandLine.h"
#include "Messages.h"
#include "StampRemover.h"
#include "Stamper.h"

#include <new>
#include <ostream>

namespace cpdf {

int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            SharedFonts* fonts, DocumentRelease release) {
    // Names the file in failure lines for exceptions other than Failure; stays "cpdf" until the
    // parsed input is known.
    std::string subject = "cpdf";
    try {
        CommandLine commandLine = parseCommandLine(args);
        switch (commandLine.request) {
        case Request::Help:
            out << helpText();
            return 0;
        case Request::Version:
            out << versionText();
            return 0;
        case Request::RemoveStamps: {
            subject = commandLine.options.input;
            StampRemover remover(std::move(commandLine.options), err);
            remover.run();
            return 0;
        }
        case Request::Batch:
            // A Batch request reaching here came with other arguments or from inside a job.
            throw Failure(ExitCode::BadCommandLine, "-batch",
                          "stands alone: the batch mode reads its jobs from standard input (no "
                          "other arguments, and never inside a job)");
        case Request::Stamp:
            break;
        }
        subject = commandLine.options.input;
        Stamper stamper(std::move(commandLine.options), err, fonts);
        stamper.run();
        if (auto next = stamper.nextBates()) {
            out << "next-bates " << *next << "\n";
        }
        // Skips freeing the documents object by object, for a process about to exit.
        if (release == DocumentRelease::AtProcessExit) {
            stamper.leaveDocumentsToProcessExit();
        }
        return 0;
    } catch (const Failure& f) {
        err << failureLine(f.subject(), f.what());
        // A Failure carries its own subject and exit code; every other exception ends at
        // ExitCode::Internal.
        return static_cast<int>(f.code());
    } catch (const std::bad_alloc&) {
        err << failureLine(subject, "out of memory");
    } catch (const std::exception& e) {
        err << failureLine(subject, std::string("unexpected error: ") + e.what());
    }
    return static_cast<int>(ExitCode::Internal);
}

} // namespace cpdf
