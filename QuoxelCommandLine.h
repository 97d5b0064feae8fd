#pragma once
// The command line of a pass: joining the process arguments, tokenising,
// the parameter list that scripts read, and the option values other units
// read directly.
#include <cstddef>
#include <cstdint>

#include "Files/Option/ParameterList.h"

constexpr size_t kCommandLineBlockSize = 8192;         // the joined arguments
constexpr size_t kRestartCommandLineBlockSize = 4096;  // a restart command line
constexpr size_t kTokenBufferSize = 4096;              // a token holds at most 4,095 bytes

// Joins argv[1..argc-1] into block: an argument holding a blank or a tab is
// quoted, each argument is followed by one blank, and "-game game.unx" ends
// the text. False, with block holding the empty text, when it does not fit.
bool CommandLine_Join(int argc, const char* const* argv, char* block, size_t blockSize);

// A value option that the user gave without its values: given last, it
// would take the appended "-game" as its value and leave no game named.
struct MissingOptionValue {
    const char* option = nullptr;  // null when every value option has its values
    const char* values = nullptr;  // what it needs after it, e.g. "a number"
};

// Looks through a command line joined by CommandLine_Join, leaving out the
// "-game game.unx" that the joining appended.
MissingOptionValue CommandLine_FindMissingValue(const char* joined);

// Resets the per-pass option flags, then tokenises text into the parameter
// list and applies every option it knows.
void ParseCommandLine(const char* text);

// Releases the -game value (done at the end of every pass).
void CommandLine_ReleaseGameName();

// Options cleared at the start of every parse.
extern bool g_DebugMode;               // -debug
extern bool g_InputRecording;          // -record
extern bool g_InputPlayback;           // -playback
extern bool g_VMEnabled;               // cleared by -oldexec
extern bool g_InAWindow;               // -inawindow

// Options that keep an earlier pass's value unless set again.
extern bool g_PlatformStore;           // -steam (also header flag bit 12)
extern bool g_IntelClear;              // -intel
extern char* g_GameName;               // -game: the last one wins
extern char* g_ExitGameName;           // -exit: the game to return to
extern char* g_InputFileName;          // -record and -playback share it
extern char* g_MinidumpDir;            // -minidumpdir (kept, unused)
extern char* g_DirOption;              // -dir (kept, unused)
extern char* g_DebugPathOption;        // -zzdebugpath (kept, unused)
extern char* g_OutputFileName;         // -output (kept; no console writes it)
extern char* g_MonitorOption;          // -monitor (kept, unused)
extern char* g_ProfileDumpFile;        // -profiledump file name
extern int g_ProfileDumpFrames;        // -profiledump frame count
// -debugoutput sets g_DebugOutputFile (Files/Base/Console.h) and switches the
// trace console on; -sleepmargin sets SleepMargin of the frame timing;
// -noerrors clears the error-dialog game option; -trace, -headless, -noaudio
// and -wallpaper set g_ScriptCallTrace, g_Headless, g_AudioDisabled and
// g_Wallpaper of the options (Files/Option/Options.h); a parse clears
// g_AudioDisabled first.
