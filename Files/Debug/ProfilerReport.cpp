/*
 * Reports what the profiler has gathered in two forms: a binary block for the debugger and a text
 * table written to a file. The block sends the node table as it stands, links included, and then
 * restarts the totals. The dump flattens the same nodes into one row per code, sorts them by time
 * and leaves the totals alone. Both read the profiler's shared state directly, so a reset by the
 * first also shortens what a later dump covers.
 */
#include "Files/Debug/ProfilerReport.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/Profiler.h"
#include "Files/Base/ProfilerClock.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Debug/DebugWire.h"
#include "Files/Extension/Extension.h"
#include "Files/IO/Linux/LoadSaveReplace.h"
#include "Files/Runner/GameFile.h"

namespace {

// The wire and report code of a node: kind x 100000 + id.
uint32_t ProfilerWireCode(uint32_t code) { return (code >> 28) * 100000u + (code & 0x0FFFFFFFu); }

// The bound 19 is the length of the table, so the two must change together. Code 6 gives "Linux".
const char* ProfilerOSName(int code) {
    static const char* const names[] = {"Win32", "MacOSX",         "PSP",   "iOS",  "Android", "Symbian", "Linux",
                                        "WindowsPhone", "Tizen", "Windows8Native", "WiiU", "3DS",  "PSVita",
                                        "BB10",  "PS4",  "XboxOne", "PS3",     "Xbox360", "Windows UWP"};
    return code >= 0 && code < 19 ? names[code] : "?";
}

// One line of the dump: formatted into at most 1022 characters, then a line end.
void ProfilerDumpLine(std::string* text, const char* format, ...) __attribute__((format(printf, 2, 3)));
// vsnprintf cuts a longer line and still ends it with a zero, so the line end is added even to a
// cut line.
void ProfilerDumpLine(std::string* text, const char* format, ...) {
    char line[1023];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    text->append(line);
    text->push_back('\n');
}

// The time holds clock ticks while nodes are being summed, and microseconds once the rows have
// been sorted.
struct ProfilerDumpRow {
    uint32_t code;
    uint64_t calls;
    uint64_t time;
};

// The top four bits of a code choose where the name is looked up, and the low 28 are the id there.
// An id that has no name gives "<?>".
std::string ProfilerRowName(uint32_t code, const std::unordered_map<int32_t, const char*>& codeNames) {
    const uint32_t kind = code >> 28;
    const uint32_t id = code & 0x0FFFFFFFu;
    const char* name = nullptr;
    if (kind == Profiler::KIND_BUILTIN) {
        const BuiltinFunctionEntry* entry = Builtin_Entry(static_cast<int32_t>(id));
        if (entry != nullptr) name = Builtin_GetName(entry);
    } else if (kind == Profiler::KIND_CODE) {
        const auto found = codeNames.find(static_cast<int32_t>(id));
        if (found != codeNames.end()) name = found->second;
    } else if (kind == Profiler::KIND_RUNNER) {
        name = Profiler::RunnerSectionName(id);
        if (name != nullptr) return std::string("[") + name + "]";
    }
    return name != nullptr ? name : "<?>";
}

}  // namespace

void Profiler_WriteToDebugger(DebugReply& reply) {
    // This exit comes before the reset, so totals gathered so far stay for a later request.
    if (Profiler::InFrame() || Profiler::FrameCount() < 1) {
        reply.WriteS32(0);
        return;
    }
    reply.WriteS32(Profiler::FrameCount());
    reply.WriteF32(static_cast<float>(static_cast<double>(Profiler::TotalFrameTime()) / 1000.0));
    reply.WriteF32(static_cast<float>(static_cast<double>(Profiler::TotalStepTime()) / 1000.0));
    reply.WriteF32(static_cast<float>(static_cast<double>(Profiler::TotalWallTime()) / 1000.0));
    const int32_t count = Profiler::NodeCount();
    reply.WriteS32(count);
    // A count of 0 or 1 is sent with no node records after it, so a reader must expect records
    // only from 2 upwards.
    if (count >= 2) {
        const ProfileNode* nodes = Profiler::Nodes();
        const double rate = ProfilerClock_Rate();
        for (int32_t i = 0; i < count; ++i) {
            reply.WriteU32(ProfilerWireCode(nodes[i].code));
            reply.WriteU32(static_cast<uint32_t>(nodes[i].calls));
            reply.WriteU32(static_cast<uint32_t>(ProfilerClock_Microseconds(static_cast<int64_t>(nodes[i].time), rate)));
            reply.WriteS32(nodes[i].firstChild);
            reply.WriteS32(nodes[i].nextSibling);
        }
    }
    // No per-frame records.
    reply.WriteU32(0);
    // Must stay last, since the values above are read from the totals it restarts.
    Profiler::ResetTotals();
}

void Profiler_Dump() {
    const char* path = Profiler::DumpPath();
    if (path == nullptr) return;
    g_RunnerConsole->Output("Dumping profile data to %s\n", path);
    // Written whole and renamed over the last dump, so a run that ends
    // mid-write leaves the last dump rather than half of this one.
    std::string text;
    // The names are borrowed from the code list, not copied. If two codes share an index, the
    // first in the list keeps it.
    std::unordered_map<int32_t, const char*> codeNames;
    for (CCode* code = Code_ListHead(); code != nullptr; code = code->next)
        if (code->name != nullptr) codeNames.emplace(code->index, code->name);

    // Nodes of one code anywhere in the tree make one row.
    std::vector<ProfilerDumpRow> rows;
    // Maps a code to a position in rows rather than a pointer, because rows may move its contents
    // as it grows.
    std::unordered_map<uint32_t, size_t> rowOf;
    const ProfileNode* nodes = Profiler::Nodes();
    // Node 0 gets no row, so a table with fewer than two nodes leaves only the headings.
    for (int32_t i = 1; i < Profiler::NodeCount(); ++i) {
        // The position is stored only for a code not met before. For codes A, B, A the third
        // emplace adds nothing and yields position 0, so its calls and time join the first row.
        const auto [at, added] = rowOf.emplace(nodes[i].code, rows.size());
        if (added) rows.push_back({nodes[i].code, 0, 0});
        rows[at->second].calls += nodes[i].calls;
        rows[at->second].time += nodes[i].time;
    }
    // Rows of equal time keep the order in which their codes were first met.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ProfilerDumpRow& a, const ProfilerDumpRow& b) { return a.time > b.time; });
    // The rows' times, summed in clock ticks, as microseconds.
    const double rate = ProfilerClock_Rate();
    // Converting after the sum loses a fraction of a microsecond at most once per row, not once
    // per node.
    for (ProfilerDumpRow& row : rows) row.time = ProfilerClock_Microseconds(static_cast<int64_t>(row.time), rate);

    const int32_t frames = Profiler::FrameCount();
    const double frameMs = static_cast<double>(Profiler::TotalFrameTime()) / 1000.0;
    const double stepMs = static_cast<double>(Profiler::TotalStepTime()) / 1000.0;
    // No frame counted yet: averages of 0 rather than a division by zero.
    const double perFrame = frames > 0 ? 1.0 / frames : 0.0;
    // The format's own line end plus the added one leaves a blank line under the heading.
    ProfilerDumpLine(&text, "%s (%s)\n", GameFilePath != nullptr ? GameFilePath : "",
                     ProfilerOSName(static_cast<int>(Platform_GetOSType())));
    ProfilerDumpLine(&text, "%-30s %d", "Frame Count:", frames);
    ProfilerDumpLine(&text, "%-30s %d", "Frame total ms:", static_cast<int>(frameMs));
    ProfilerDumpLine(&text, "%-30s %.2f", "Average frame time(ms):", frameMs * perFrame);
    ProfilerDumpLine(&text, "%-30s %.2f", "Average step time(ms):", stepMs * perFrame);
    ProfilerDumpLine(&text, "%s", "");
    ProfilerDumpLine(&text, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    for (const ProfilerDumpRow& row : rows) {
        const double perCall = row.calls > 0 ? static_cast<double>(row.time) / static_cast<double>(row.calls) : 0.0;
        // Times go from microseconds to milliseconds here. A row of 3000 microseconds and 6 calls
        // over 2 frames shows 1.500 per frame, 0.500 per call and 3.000 calls per frame.
        ProfilerDumpLine(&text, "%-50s %-12.3f %-12.3f %.3f", ProfilerRowName(row.code, codeNames).c_str(),
                         static_cast<double>(row.time) * perFrame * 0.001, perCall * 0.001,
                         static_cast<double>(row.calls) * perFrame);
    }
    if (!File_ReplaceContents(path, text.data(), text.size())) g_RunnerConsole->Output("...FAILED to write file\n");
}

void Profiler_DumpAtExit() {
    if (Profiler::IsInitialised() && Profiler::DumpRequested() && Profiler::DumpPath() != nullptr) Profiler_Dump();
}
