#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ProgressDisplay;
class QEventLoop;
class QProcess;

// Starts one program with an argument list (never through a shell), keeps the window
// responsive while it runs by serving the event loop, animates a progress bar when the
// program takes long, and returns the moment the program ends.

// Added to the error number when the program cannot be started at all, so such a result is
// always below zero.
inline constexpr int kStartFailureBase = -2147221504;
// Error numbers of a start failure: the program is missing, not executable, or other.
inline constexpr int kStartErrorNotFound = 53;
inline constexpr int kStartErrorDenied = 70;
inline constexpr int kStartErrorOther = 5;

// Polls before the waiting text appears, and polls between two steps of the bar.
inline constexpr int kWaitingTextPoll = 50;
inline constexpr int kBarStepPolls = 150;

struct RunAndWaitResult {
    // The program's exit code, or kStartFailureBase plus the error number when it could not be
    // started.
    int exitCode = 0;
    bool started = false;
    bool crashed = false;   // ended by a signal (or killed) rather than by returning
    bool abandoned = false; // ended early because the program is closing
    QString firstStderrLine;
    QString standardError;  // everything the program wrote on its error channel
    QString standardOutput; // everything it wrote on its output channel
    QString startError;     // why it could not be started
    // Why a long-lived tool worker gave no result for the call (it stopped answering, or its
    // answer could not be read); empty otherwise.
    QString workerFault;
};

struct RunAndWaitOptions {
    // Pause between two polls; tests shorten it so that the waiting text and the bar steps
    // come within milliseconds rather than seconds.
    int pollIntervalMs = 100;
    // How long a tool worker may take over one file before it is taken for hung, stopped and
    // the file failed; tests shorten it. Far beyond what the largest real document takes.
    int workerAnswerTimeoutMs = 10 * 60 * 1000;
};

// Lets the owner of a run end the program that is running right now, for instance when the
// window closes in the middle of a run. Once ended it stays ended: runToolAndWait starts nothing
// more through it.
class ToolProcessControl {
public:
    // Kills the running programs (if any) and makes the current and every later runToolAndWait or
    // RunToolPool return at once.
    void endRunningTool();
    bool ended() const { return m_ended; }
    // Lets runs start again after endRunningTool() stopped one that is over now.
    void reopen() { m_ended = false; }

private:
    friend RunAndWaitResult runToolAndWait(const QString&, const QStringList&, std::optional<int>,
                                           ProgressDisplay*, const QString&, int, int,
                                           ToolProcessControl*, const RunAndWaitOptions&);
    friend class ToolPool;
    QList<QProcess*> m_processes;
    QEventLoop* m_loop = nullptr;
    bool m_ended = false;
};

// Ends a program that is still running: first the request to end (the tool then removes its
// half-written output), after a grace period a kill.
void stopProgram(QProcess& process);

// What a finished program left: its exit and everything on its error and output channels (a
// failure's reason is the tool's last line, however many warnings come first). The one reader
// of a finished tool process: the run, the pool and the preview use it. `result.started` must
// already be true.
void collectProgramResult(QProcess& process, RunAndWaitResult& result);

// Readies a process for a tool call: no input, and on Unix a process group of its own (a
// terminal's Ctrl+C reaches the program, which decides what becomes of the calls under way) and
// the request to end when the program dies, however it dies (the tool then removes its
// half-written output, and no result appears after the program is gone).
// With ToolInput::Pipe the process reads its standard input from the caller (a batch worker).
enum class ToolInput { None, Pipe };
void prepareToolProcess(QProcess& process, ToolInput input = ToolInput::None);

// Window style as passed by callers: 0 hidden, 1 normal, 2 minimised, 3 maximised, 4 normal
// without focus, 5 shown, 6 minimised without focus; missing or out of range means 6. It
// matters on Windows only; elsewhere a console program has no window of its own.
int normaliseWindowStyle(std::optional<int> style);

// Rounds to the nearest integer, halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
int roundHalfEven(double value);

// The bar value shown at poll k (k >= 50, k - 50 a multiple of 150) for a file whose share of
// the bar starts at progressValue: one step of a tenth of a file's share every 150 polls,
// never past the file's share less one step, and never above 100.
double waitingBarValue(int k, int progressValue, int fileCount);

// The text shown from poll 50 on: the progress text, ", " when it is not empty,
// "Please wait.. " and k - 50.
QString waitingText(const QString& progressText, int k);

// Runs `program` with `arguments` and waits for it. With a progress bar, the bar text becomes
// the waiting text from poll 50 on and the value steps as waitingBarValue says; at the end the
// bar text is restored to progressText ("Progress Bar" when that is empty). A program that
// cannot be started returns at once with a result below zero and leaves the bar untouched.
RunAndWaitResult runToolAndWait(const QString& program, const QStringList& arguments,
                                std::optional<int> windowStyle, ProgressDisplay* progressBar,
                                const QString& progressText, int progressValue, int fileCount,
                                ToolProcessControl* control = nullptr,
                                const RunAndWaitOptions& options = {});
