// The TMLN chunk reader. The chunk is a count and one file offset per
// timeline slot (0: an empty slot); a record is a name offset, a moment
// count and that many (step, event offset) pairs; an event record's second
// word is the offset of its action, whose code index sits at byte 32. The
// file is outside input: every count and offset is checked against the
// chunk or the image before it is followed, and a damaged record stops the
// load with a message.
#include "Files/Object/Object_Class.h"
#include "Files/Runner/GameFile.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/TimeLine/TimeLine.h"

namespace {

constexpr uint32_t kTimeLineRecordHead = 8;
constexpr uint32_t kTimeLineMomentSize = 8;
constexpr uint32_t kMomentEventRecordSize = 8;
constexpr uint32_t kMomentActionCodeIndexAt = 32;

// The code index of a moment's event record (-1: no code); false when the
// record, its action or the code index is not sound.
bool ReadMomentCodeIndex(uint32_t eventOffset, uint32_t slot, int32_t step, int32_t* codeIndex) {
    *codeIndex = -1;
    if (eventOffset == 0) return true;
    uint8_t* record = nullptr;
    if (!GameImage_Pointer(eventOffset, kMomentEventRecordSize, &record)) {
        GameFile_ReportDamage("timeline %u: the event of step %d at %u lies outside the file", slot, step, eventOffset);
        return false;
    }
    const uint32_t actionOffset = ReadU32LE(record + 4);
    if (actionOffset == 0) return true;
    uint8_t* action = nullptr;
    if (!GameImage_Pointer(actionOffset, kMomentActionCodeIndexAt + 4, &action)) {
        GameFile_ReportDamage("timeline %u: the action of step %d at %u lies outside the file", slot, step, actionOffset);
        return false;
    }
    const int32_t index = ReadI32LE(action + kMomentActionCodeIndexAt);
    if (index != -1 && (index < 0 || static_cast<uint32_t>(index) >= CodeCount)) {
        GameFile_ReportDamage("timeline %u: step %d names code index %d of %u", slot, step, index, CodeCount);
        return false;
    }
    *codeIndex = index;
    return true;
}

// Fills the timeline from its record; false when the file is damaged.
bool LoadTimeLineRecord(CTimeLine* timeline, const uint8_t* record, uint32_t recordOffset, uint32_t slot) {
    const uint32_t count = ReadU32LE(record + 4);
    uint8_t* moments = nullptr;
    if (!GameImage_Pointer(recordOffset + kTimeLineRecordHead, uint64_t{kTimeLineMomentSize} * count, &moments)) {
        GameFile_ReportDamage("timeline %u: %u moments at %u run past the file", slot, count, recordOffset);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t step = ReadI32LE(moments + kTimeLineMomentSize * i);
        int32_t codeIndex = -1;
        if (!ReadMomentCodeIndex(ReadU32LE(moments + kTimeLineMomentSize * i + 4), slot, step, &codeIndex)) return false;
        auto* event = new CEvent();
        event->owner = static_cast<int32_t>(slot);
        event->LoadFromChunk(codeIndex);
        timeline->AppendEvent(step, event);
    }
    return true;
}

}  // namespace

bool TimeLine_LoadChunk(uint8_t* data, uint32_t size, uint8_t*) {
    if (size < 4) {
        GameFile_ReportDamage("timeline chunk of %u bytes has no count", size);
        return true;
    }
    const uint32_t count = ReadU32LE(data);
    if (count > (size - 4) / 4) {
        GameFile_ReportDamage("timeline chunk counts %u timelines but holds %u bytes", count, size);
        return true;
    }
    TimeLine_SetSlot(count, 0, nullptr, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = ReadU32LE(data + 4 + 4 * i);
        if (offset == 0) {
            TimeLine_SetSlot(count, i, nullptr, nullptr);
            continue;
        }
        uint8_t* record = nullptr;
        const char* name = nullptr;
        if (!GameImage_Pointer(offset, kTimeLineRecordHead, &record)) {
            GameFile_ReportDamage("timeline %u: record at %u lies outside the file", i, offset);
            return true;
        }
        if (!GameImage_Text(ReadU32LE(record), &name)) {
            GameFile_ReportDamage("timeline %u: its name lies outside the file", i);
            return true;
        }
        auto* timeline = new CTimeLine();
        const bool sound = LoadTimeLineRecord(timeline, record, offset, i);
        TimeLine_SetSlot(count, i, timeline, name);
        if (!sound) return true;
    }
    return true;
}

static ChunkReaderRegistration s_timelineReader("TMLN", ChunkPass::Main, TimeLine_LoadChunk);
