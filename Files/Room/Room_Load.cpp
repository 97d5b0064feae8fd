// The ROOM chunk reader: one record per room index, each with its views and
// its instance records. The file is outside input, so every offset and count
// is checked against the image before it is followed; a damaged record fails
// the load with a message instead of reading beyond the file.
#include <cstring>
#include <vector>

#include "Files/Code/Code_Unit.h"
#include "Files/Code/DoubleTrunc.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Base/Console.h"
#include "Files/Graphics/Camera.h"
#include "Files/Object/Object_Class.h"
#include "Files/Physics/Physics.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomSequences.h"
#include "Files/Runner/GameFile.h"
#include "Files/Runner/GameFileChunks.h"
#include "Platform/MemoryManager.h"

namespace {

// The record up to its physics fields; records of level 2 and up add the
// layers list, level 3 the sequences list.
constexpr uint32_t kRoomRecordSizeOld = 56;
// Covers the last physics field, the float at offset 84, which ends at byte 88. Room_Load checks
// this much in advance from bytecode version 6 on.
constexpr uint32_t kRoomRecordSize = 88;
// One more word, at offset 88: the file offset of the layers list.
constexpr uint32_t kRoomRecordSizeLayers = 92;
// And another at 92: the file offset of the sequences list.
constexpr uint32_t kRoomRecordSizeSequences = 96;
// Fourteen words; LoadViews reads the last of them at offset 52.
constexpr uint32_t kViewRecordSize = 56;
constexpr uint32_t kInstanceRecordSize = 48;
// LoadInstances uses the records in place, through a cast pointer into the image, so the struct
// must match the file layout byte for byte.
static_assert(sizeof(RoomInstanceRecord) == kInstanceRecordSize);

// A counted list at a file offset: its count word and the offsets after it,
// all inside the image. A 0 offset is an empty list.
bool ReadList(uint32_t offset, const char* what, int32_t roomIndex, uint32_t maxCount, uint32_t* count,
              const uint8_t** entries) {
    *count = 0;
    *entries = nullptr;
    if (offset == 0) return true;
    uint8_t* at = nullptr;
    // Only the count word is checked here, since the length of the list is not known until that
    // word is read.
    if (!GameImage_Pointer(offset, 4, &at)) {
        GameFile_ReportDamage("room %d: %s list at %u lies outside the file", roomIndex, what, offset);
        return false;
    }
    uint32_t n = ReadU32LE(at);
    // The caller's limit comes before the range check, so a wild count is reported as such and
    // never sizes an allocation or a loop.
    if (n > maxCount) {
        GameFile_ReportDamage("room %d: %s list of %u entries holds more than %u", roomIndex, what, n, maxCount);
        return false;
    }
    // The product is taken in 64 bits so that no count can wrap it. A list at 100 with 3 entries
    // needs 4 bytes at 100, then 12 bytes at 104. The outputs are set only after this, so a
    // failure leaves them at 0 and null.
    if (!GameImage_Pointer(offset + 4, 4ull * n, &at)) {
        GameFile_ReportDamage("room %d: %s list of %u entries at %u runs past the file", roomIndex, what, n, offset);
        return false;
    }
    *count = n;
    *entries = at;
    return true;
}

// A code index of the file as a code-table slot; -1 gives an empty slot.
bool CodeSlot(int32_t* field, int32_t roomIndex, const char* what) {
    // The field is both input and output: the file's index is replaced by the slot. For an
    // instance record the field lies in the image itself, so it holds a file index only until this
    // has run once.
    int32_t index = *field;
    // The sign is tested before the cast, because a negative index turned unsigned would be a huge
    // number and the message should show the value as it was stored.
    if (index != -1 && (index < 0 || static_cast<uint32_t>(index) >= CodeCount)) {
        GameFile_ReportDamage("room %d: %s code index %d is not a code unit (%u units)", roomIndex, what, index,
                              CodeCount);
        return false;
    }
    *field = CodeTable_Add(index, 0);
    return true;
}

// Fills the room's view slots in list order and gives each view read a camera. Slots past the
// count, and those whose entry is 0, are left as the new room had them.
bool LoadViews(CRoom* room, uint32_t listOffset, int32_t roomIndex) {
    uint32_t count;
    const uint8_t* entries;
    // The limit of kRoomViewCount is what keeps the index into m_views below within the array.
    if (!ReadList(listOffset, "views", roomIndex, kRoomViewCount, &count, &entries)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* v = nullptr;
        uint32_t offset = ReadU32LE(entries + 4 * i);
        if (offset == 0) continue;
        if (!GameImage_Pointer(offset, kViewRecordSize, &v)) {
            GameFile_ReportDamage("room %d: view %u at %u lies outside the file", roomIndex, i, offset);
            return false;
        }
        RoomView& view = room->m_views[i];
        view.visible = ReadI32LE(v) != 0;
        // The view rectangle is whole numbers in the file and floats in the room; the port
        // rectangle stays whole.
        view.viewX = static_cast<float>(ReadI32LE(v + 4));
        view.viewY = static_cast<float>(ReadI32LE(v + 8));
        view.viewW = static_cast<float>(ReadI32LE(v + 12));
        view.viewH = static_cast<float>(ReadI32LE(v + 16));
        view.portX = ReadI32LE(v + 20);
        view.portY = ReadI32LE(v + 24);
        view.portW = ReadI32LE(v + 28);
        view.portH = ReadI32LE(v + 32);
        view.angle = 0;
        view.borderH = ReadI32LE(v + 36);
        view.borderV = ReadI32LE(v + 40);
        view.speedH = ReadI32LE(v + 44);
        view.speedV = ReadI32LE(v + 48);
        view.objectFollowed = ReadI32LE(v + 52);
        // A view without an area would divide the drawing by zero.
        if (view.visible && (view.viewW <= 0 || view.viewH <= 0 || view.portW <= 0 || view.portH <= 0)) {
            // A view without a size is not damage: the load goes on and the other views are kept.
            // Views that are already invisible pass without a message.
            g_RunnerConsole->Output("Room %d: view %u has no size (view %gx%g, port %dx%d); it is hidden\n", roomIndex, i,
                                    view.viewW, view.viewH, view.portW, view.portH);
            view.visible = false;
        }
        // The camera is made from the finished view, after the size check may have hidden it;
        // hidden views get one too.
        const CCamera* camera = g_CameraManager.CreateFromRoomView(view);
        view.cameraId = camera != nullptr ? camera->GetId() : -1;
    }
    return true;
}

// Points the room's table at the instance records inside the image rather than copying them, so
// the image has to outlive the table.
bool LoadInstances(CRoom* room, uint8_t* record, int32_t roomIndex) {
    uint32_t count;
    const uint8_t* entries;
    // A record takes at least its 48 bytes, which bounds the count.
    if (!ReadList(ReadU32LE(record + 48), "instances", roomIndex, GameImageSize / kInstanceRecordSize, &count,
                  &entries))
        return false;
    if (count == 0) {
        // An empty list is forgotten, in the file too.
        std::memset(record + 48, 0, 4);
        return true;
    }
    room->m_instanceRecords = static_cast<RoomInstanceRecord**>(
        MemoryManager::Alloc(sizeof(RoomInstanceRecord*) * count, __FILE__, __LINE__, true));
    if (room->m_instanceRecords == nullptr) return false;
    // The stored count rises with each accepted record. If record 5 is damaged, the room keeps a
    // count of 5 and entries 0 to 4, all of them checked.
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* at = nullptr;
        uint32_t offset = ReadU32LE(entries + 4 * i);
        // The record is read through a struct pointer, so besides lying inside the image it must
        // start on a 4-byte boundary.
        if (offset % 4 != 0 || !GameImage_Pointer(offset, kInstanceRecordSize, &at) || at == nullptr) {
            GameFile_ReportDamage("room %d: instance record %u at %u lies outside the file", roomIndex, i, offset);
            return false;
        }
        auto* inst = reinterpret_cast<RoomInstanceRecord*>(at);
        // A negative object index passes, and with no objects loaded nothing can be compared, so
        // the test is skipped.
        if (inst->objectIndex >= 0 && Object_Count() > 0 && !Object_Exists(inst->objectIndex)) {
            GameFile_ReportDamage("room %d: instance %d names object %d, which does not exist", roomIndex, inst->id,
                                  inst->objectIndex);
            return false;
        }
        // Both code fields are turned into slots before the record is entered in the table, so an
        // entry in the table never holds raw file indices.
        if (!CodeSlot(&inst->creationCode, roomIndex, "creation") ||
            !CodeSlot(&inst->preCreateCode, roomIndex, "pre-create"))
            return false;
        room->m_instanceRecords[i] = inst;
        room->m_instanceRecordCount = static_cast<int32_t>(i + 1);
    }
    return true;
}

// Checks that a list of a kind no longer loaded is well formed and tells whether it has entries;
// the entries are not followed. The result is written only on success.
bool LegacyListEmpty(uint32_t offset, const char* what, int32_t roomIndex, bool* empty) {
    uint32_t count;
    const uint8_t* entries;
    if (!ReadList(offset, what, roomIndex, GameImageSize / 4, &count, &entries)) return false;
    *empty = count == 0;
    return true;
}

// Fills a definition from its record; false when the record is damaged.
// The old-style list: a count, then that many sequence indices.
bool LoadOldStyleSequences(CRoom* room, uint32_t offset, int32_t roomIndex) {
    if (offset == 0) return true;
    uint8_t* list = nullptr;
    if (!GameImage_Pointer(offset, 4, &list)) {
        GameFile_ReportDamage("room %d: its sequence list lies outside the file", roomIndex);
        return false;
    }
    const uint32_t count = ReadU32LE(list);
    // Read as the int32 it is: a count of 0 or below lists nothing.
    if (count == 0 || count > 0x7FFFFFFFu) return true;
    // Sized in 64 bits: the largest count let through, 0x7FFFFFFF, needs 0x200000000 bytes, which
    // 32 bits would cut to 0.
    if (!GameImage_Pointer(offset, 4 + 4 * static_cast<uint64_t>(count), &list)) {
        GameFile_ReportDamage("room %d: its sequence list of %u entries runs past the file", roomIndex, count);
        return false;
    }
    // Allocated only after the range check, so its size is bounded by the file and not by a
    // made-up count.
    std::vector<int32_t> indices(count);
    for (uint32_t i = 0; i < count; ++i) indices[i] = static_cast<int32_t>(ReadU32LE(list + 4 + 4 * i));
    Room_AddOldStyleSequences(room, indices.data(), static_cast<int32_t>(count));
    return true;
}

// Fills the room field by field and stops at the first damage, leaving what was read so far. The
// caller has already checked the record up to offset 56, or 88 from bytecode version 6; anything
// beyond is checked here.
bool LoadFromChunk(CRoom* room, uint8_t* record, int32_t roomIndex) {
    const char* name = nullptr;
    const char* caption = nullptr;
    if (!GameImage_Text(ReadU32LE(record), &name) || !GameImage_Text(ReadU32LE(record + 4), &caption)) {
        GameFile_ReportDamage("room %d: its name or caption does not name a text inside the file", roomIndex);
        return false;
    }
    // The room gets its own copies, while the checked texts stay in the image.
    room->m_name = MemoryManager_StrDup(name);
    room->m_caption = MemoryManager_StrDup(caption);
    room->m_width = ReadI32LE(record + 8);
    room->m_height = ReadI32LE(record + 12);
    room->m_speed = ReadI32LE(record + 16);
    room->m_persistent = ReadI32LE(record + 20) != 0;
    room->m_colour = ReadU32LE(record + 24);
    room->m_showColour = ReadI32LE(record + 28) != 0;
    int32_t creation = ReadI32LE(record + 32);
    if (creation != -1) {
        // The range is checked even when no code is present, so a bad index is reported either
        // way; only the CCode object depends on CodePresent.
        if (creation < 0 || static_cast<uint32_t>(creation) >= CodeCount) {
            GameFile_ReportDamage("room %d: creation code index %d is not a code unit", roomIndex, creation);
            return false;
        }
        if (CodePresent) {
            room->m_pCreationCode = new CCode(creation, 0);
            room->m_ownsCreationCode = true;
        }
    }
    // The low bits are switches and the upper half is the record level. With 0x00020001 views are
    // enabled, the view background is not cleared, the display buffer is cleared, since bit 4
    // turns that off, and the level is 2.
    int32_t flags = ReadI32LE(record + 36);
    room->m_viewsEnabled = (flags & 1) != 0;
    room->m_clearViewBackground = (flags & 2) != 0;
    room->m_clearDisplayBuffer = (flags & 4) == 0;
    // Older records were checked for 56 bytes only, so the fields from offset 56 on may be read in
    // this branch alone.
    if (BytecodeVersion >= 6) {
        room->m_physicsWorld = ReadI32LE(record + 56) != 0;
        room->m_gravityX = Double_TruncToInt32(ReadF32LE(record + 76));
        room->m_gravityY = Double_TruncToInt32(ReadF32LE(record + 80));
        room->m_pixelsToMetres = ReadF32LE(record + 84);
        if (room->m_physicsWorld) {
            // The pointer is replaced on the next line, so the world it held is released first.
            Physics_DeleteWorld(room->m_pPhysicsWorld);
            room->m_pPhysicsWorld =
                Physics_CreateDefinitionWorld(Double_TruncToInt32(GameSpeed), room->m_pixelsToMetres,
                                              static_cast<float>(room->m_gravityX), static_cast<float>(room->m_gravityY));
        }
    }
    bool empty = true;
    if (!LegacyListEmpty(ReadU32LE(record + 40), "backgrounds", roomIndex, &empty)) return false;
    // A report, not a failure: the entries are left unread and the load continues. The same goes
    // for old room tiles below.
    if (!empty) ErrorHook_Report("Background found");
    if (!LoadViews(room, ReadU32LE(record + 44), roomIndex)) return false;
    if (!LoadInstances(room, record, roomIndex)) return false;
    if (!LegacyListEmpty(ReadU32LE(record + 52), "tiles", roomIndex, &empty)) return false;
    if (!empty) ErrorHook_Report("Room tiles found\n");
    const int32_t level = flags >> 16;
    if (level < 2) return true;
    uint8_t* full = nullptr;
    // The longer record is checked again from its start, which needs its file offset; that is the
    // distance of the pointer from the beginning of the image.
    const uint32_t at = static_cast<uint32_t>(record - GameImage_Range().begin);
    if (!GameImage_Pointer(at, level >= 3 ? kRoomRecordSizeSequences : kRoomRecordSizeLayers, &full)) {
        GameFile_ReportDamage("room %d: its record of level %d runs past the file", roomIndex, level);
        return false;
    }
    // Level 2 ends with the layers; only level 3 and up has the word at offset 92.
    if (!Layer_BuildFromChunk(room, ReadU32LE(record + 88), roomIndex)) return false;
    if (level >= 3) return LoadOldStyleSequences(room, ReadU32LE(record + 92), roomIndex);
    return true;
}

}  // namespace

// Returns true on every path: damage is made known through GameFile_ReportDamage, and the rooms
// after a damaged one are not read.
bool Room_Load(uint8_t* data, uint32_t size, uint8_t*) {
    if (size < 4) {
        GameFile_ReportDamage("room chunk of %u bytes has no count", size);
        return true;
    }
    uint32_t count = ReadU32LE(data);
    // Dividing the space avoids multiplying the count, which could overflow. A chunk of 20 bytes
    // has room for 4 offsets, so a count of 5 is refused.
    if (count > (size - 4) / 4) {
        GameFile_ReportDamage("room chunk counts %u rooms but holds %u bytes", count, size);
        return true;
    }
    if (!Room_SetDefinitionCount(static_cast<int32_t>(count))) return true;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = ReadU32LE(data + 4 + 4 * i);
        // An empty entry still takes its index, so the rooms after it keep their numbers.
        if (offset == 0) {
            Room_SetDefinition(static_cast<int32_t>(i), nullptr);
            continue;
        }
        uint8_t* record = nullptr;
        uint32_t recordSize = BytecodeVersion >= 6 ? kRoomRecordSize : kRoomRecordSizeOld;
        if (!GameImage_Pointer(offset, recordSize, &record)) {
            GameFile_ReportDamage("room %u: record at %u lies outside the file", i, offset);
            return true;
        }
        auto* room = new CRoom();
        bool ok = LoadFromChunk(room, record, static_cast<int32_t>(i));
        // Entered before the result is looked at, so that a room that failed halfway is held by
        // the definition table and not lost.
        Room_SetDefinition(static_cast<int32_t>(i), room);
        if (!ok) return true;
    }
    return true;
}

// Constructed during static initialization, which ties the reader to its chunk tag without a call
// from elsewhere.
static ChunkReaderRegistration s_roomReader("ROOM", ChunkPass::Main, Room_Load);
