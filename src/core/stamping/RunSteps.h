#pragma once

// The numbered steps of "Start Stamping". An unexpected failure of a step shows the window's
// error report with the procedure's name and the step's number ("at line 142"), so the numbers
// are part of what a user sends in and never change.
namespace runstep {

inline constexpr const char* kProcedure = "PushButton2_Click";

inline constexpr int ReadSettings = 104;   // the settings, read once for the whole run
inline constexpr int Hourglass = 112;      // the pointer shows the run has begun
inline constexpr int ProvideTool = 114;    // the tool is put into the run's private folder
inline constexpr int FilePointer = 130;    // each file: the pointer
inline constexpr int ReadEntry = 132;      // each file: its list entry
inline constexpr int BarValue = 134;       // each file: the bar's value
inline constexpr int BarText = 136;        // each file: "Processing: NAME"
inline constexpr int ResultPath = 142;     // the plan: every result path
inline constexpr int StampText = 152;      // each file: the stamp text
inline constexpr int ToolArguments = 198;  // each file: the tool's arguments
inline constexpr int ToolCall = 200;       // each file: the tool call
inline constexpr int DefaultPointer = 206; // after the run: the pointer
inline constexpr int ResetBarValue = 208;  // after the run: the bar's value
inline constexpr int ResetBarText = 210;   // after the run: the bar's text
inline constexpr int Summary = 212;        // after the run: the closing message
inline constexpr int CheckMessage = 216;   // a failed check: its message (focus: the step after)
inline constexpr int DateTimeCheckMessage = 222; // a failed check of the date-and-time box
inline constexpr int MissingFolder = 226;        // the output folder does not exist
inline constexpr int NoFiles = 228;              // the list is empty

} // namespace runstep
