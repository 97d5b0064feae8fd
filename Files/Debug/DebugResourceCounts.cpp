/*
 * Takes a census of the runner's resource tables and writes each figure twice: as a named integer
 * on a result object the caller supplies and, unless asked to be quiet, as a line on the runner's
 * console. Tables that report three figures are described by constant rows pairing a reader
 * function with its names and format, and one helper handles them all. Single counts are held in
 * small records, so that their console lines can wait until the table rows are done. The counts
 * come from the subsystems' own functions; nothing is kept here between calls.
 */
#include "Files/Debug/DebugResourceCounts.h"

#include <cstdint>

#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Font/FontTable.h"
#include "Files/Graphics/Surface.h"
#include "Files/Instance/TimeSource.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Motion/Motion_Grid.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Sound/Audio_Interface.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Support/Support_DSTables.h"
#include "Files/TimeLine/TimeLine.h"

namespace {

// A table's live count, its highest live index (-1 when none) and its slot
// count.
struct ResourceTableFigures {
    int32_t live = 0;
    // Starts at -1 because 0 is a valid index and would read as slot 0 being live.
    int32_t highest = -1;
    int32_t slots = 0;
};

using ResourceTableReader = int32_t (*)(int32_t* highest, int32_t* slots);

// The reader returns the live count and hands back the other two figures through its pointers. The
// format in line must take exactly three integers, in the order live, highest, slots, because the
// helper passes them that way to every row.
struct ResourceTableRow {
    ResourceTableReader read;
    const char* countName;
    const char* highestName;
    const char* slotsName;
    const char* line;
};

// The rows with three figures, in the report's order; the surfaces and the
// particle emitters, which have one figure, go between them where
// ResourceCountsReport puts them.
constexpr ResourceTableRow kResourceDsRows[] = {
    {DS_ListCountLive, "listCount", "listMaxIndex", "listArrayAllocatedSize",
     "DS Lists: %d (Max Index %d Allocated Size %d)\n"},
    {DS_MapCountLive, "mapCount", "mapMaxIndex", "mapArrayAllocatedSize",
     "DS Maps: %d (Max Index %d Allocated Size %d)\n"},
    {DS_QueueCountLive, "queueCount", "queueMaxIndex", "queueArrayAllocatedSize",
     "DS Queues: %d (Max Index %d Allocated Size %d)\n"},
    {DS_GridCountLive, "gridCount", "gridMaxIndex", "gridArrayAllocatedSize",
     "DS Grids: %d (Max Index %d Allocated Size %d)\n"},
    {DS_PriorityCountLive, "priorityCount", "priorityMaxIndex", "priorityArrayAllocatedSize",
     "DS Priority: %d (Max Index %d Allocated Size %d)\n"},
    {DS_StackCountLive, "stackCount", "stackMaxIndex", "stackArrayAllocatedSize",
     "DS Stacks: %d (Max Index %d Allocated Size %d)\n"},
    {MotionGrid_CountLive, "mpGridCount", "mpGridMaxIndex", "mpGridArrayAllocatedSize",
     "MPGrids : %d (Max Index %d Allocated Size %d)\n"},
    {Buffer_CountLive, "bufferCount", "bufferMaxIndex", "bufferArrayAllocatedSize",
     "Buffers : %d (Max Index %d Allocated Size %d)\n"},
};
// Kept out of the array, like the two rows after it, because single counts are added to the result
// between them.
constexpr ResourceTableRow kResourceEmitterRow = {Audio_GetEmitterStats, "audioEmitterCount", "audioEmitterMaxIndex",
                                                  "audioEmitterArrayAllocatedSize",
                                                  "Audio Emitters : %d (Max Index %d Allocated Size %d)\n"};
constexpr ResourceTableRow kResourceSystemRow = {ParticleSystem_UsageStats, "partSystemCount", "partSystemMaxIndex",
                                                 "partSystemArrayAllocatedSize",
                                                 "Particle Systems : %d (Max Index %d Allocated Size %d)\n"};
constexpr ResourceTableRow kResourceTypeRow = {ParticleType_UsageStats, "partTypeCount", "partTypeMaxIndex",
                                               "partTypeArrayAllocatedSize",
                                               "Particle Types : %d (Max Index %d Allocated Size %d)\n"};

// With slots 0 and 4 live in a table of 8, the list row adds 2, 4 and 8 and prints "DS Lists: 2
// (Max Index 4 Allocated Size 8)".
void ResourceCountsTableRow(const ResourceTableRow& row, ZZObjectBase* result, bool quiet) {
    // A reader that has nothing to tell (audio switched off) leaves the
    // figures of an empty table.
    ResourceTableFigures figures;
    // The reader runs in quiet mode too, since the result needs the figures either way.
    figures.live = row.read(&figures.highest, &figures.slots);
    result->AddInt(row.countName, figures.live);
    result->AddInt(row.highestName, figures.highest);
    result->AddInt(row.slotsName, figures.slots);
    if (!quiet) g_RunnerConsole->Output(row.line, figures.live, figures.highest, figures.slots);
}

// One figure, read once and held, so the result and the console show the same number. The format
// in line takes that single integer.
struct ResourceCount {
    const char* name;
    const char* line;
    int32_t count;
};

}  // namespace

// A null result ends the call before anything is counted or printed, even when quiet is false.
void Debug_ReportResourceCounts(ZZObjectBase* result, bool quiet) {
    if (result == nullptr) return;
    if (!quiet) g_RunnerConsole->Output("Resource Counts\n");
    for (const ResourceTableRow& row : kResourceDsRows) ResourceCountsTableRow(row, result, quiet);
    // Added to the result here, straight after the data structure rows, but printed only after the
    // particle types, so the two outputs differ in order.
    const ResourceCount surfaces{"surfaceCount", "Surfaces: %d\n", GR_Surface_Count()};
    result->AddInt(surfaces.name, surfaces.count);
    ResourceCountsTableRow(kResourceEmitterRow, result, quiet);
    ResourceCountsTableRow(kResourceSystemRow, result, quiet);
    const ResourceCount emitters{"partEmitterCount", "Particle Emitters: %d\n", ParticleEmitter_InUseCount()};
    result->AddInt(emitters.name, emitters.count);
    ResourceCountsTableRow(kResourceTypeRow, result, quiet);
    const ResourceCount assets[] = {
        {"timeSourceCount", "Time Sources: %d\n", TimeSource_Count()},
        {"spriteCount", "Sprites: %d\n", Sprite_CountLoaded()},
        {"pathCount", "Paths: %d\n", Path_CountLoaded()},
        {"fontCount", "Fonts: %d\n", Font_CountLoaded()},
        {"roomCount", "Rooms: %d\n", Room_CountDefined()},
        {"timelineCount", "Timelines: %d\n", TimeLine_CountUsed()},
    };
    for (const ResourceCount& asset : assets) result->AddInt(asset.name, asset.count);
    if (!quiet) {
        g_RunnerConsole->Output(surfaces.line, surfaces.count);
        g_RunnerConsole->Output(emitters.line, emitters.count);
        for (const ResourceCount& asset : assets) g_RunnerConsole->Output(asset.line, asset.count);
    }
    // Without a current room the result gets no instanceCount member at all, rather than a zero,
    // so code reading the result must allow for its absence.
    if (Run_Room != nullptr) {
        const int32_t instances = Run_Room->m_Active.m_Count;
        result->AddInt("instanceCount", instances);
        if (!quiet) g_RunnerConsole->Output("Instances: %d\n", instances);
    }
}
