// The game file's audio chunks: SOND (one record per sound, registered with
// the engine in index order), AGRP (one audio group per record) and AUDO
// (the data blocks of the default group, left in the game image). The file
// is outside input: every record, name and data block must lie inside the
// image before the engine is given a pointer to it.
#include <cstring>

#include "Files/Base/AssetNames.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameImage.h"
#include "Files/Sound/Audio_AudoList.h"
#include "Files/Sound/Audio_Chunks.h"
#include "Files/Sound/Audio_Interface.h"
#include "Files/Sound/Audio_StreamPath.h"
#include "ZZAL/src/Audio_Assets.h"
#include "ZZAL/src/Audio_Groups.h"

namespace {

constexpr uint64_t SOUND_RECORD_BYTES = 40;
constexpr int32_t KIND_STREAMED = 100;

// The offset list at the start of a chunk body: its count, and whether the
// list fits in the body.
bool ReadOffsetList(ByteRange body, const char* tag, uint32_t* count) {
    if (body.Size() == 0) {
        *count = 0;
        return true;
    }
    if (!body.U32(0, count) || !body.Holds(4, uint64_t{*count} * 4)) {
        GameFile_ReportDamage("%s chunk of %llu bytes cannot hold its list", tag,
                              static_cast<unsigned long long>(body.Size()));
        return false;
    }
    return true;
}

void RegisterPlaceholder() {
    const AudioAssetDesc unused{"unused", nullptr, 102, 1.0f, -1, -1, -1.0f};
    int32_t index = -1;
    Audio_ReportResult(ZZAL_AudioRegisterAsset(&unused, &index));
}

bool RegisterSound(uint32_t slot, uint32_t offset) {
    uint8_t* record = nullptr;
    if (!GameImage_Pointer(offset, SOUND_RECORD_BYTES, &record)) {
        GameFile_ReportDamage("sound %u: record at offset %u lies outside the file", slot, offset);
        return false;
    }
    const char* name = nullptr;
    if (!GameImage_Text(ReadU32LE(record), &name)) {
        GameFile_ReportDamage("sound %u: name reference %u lies outside the file", slot, ReadU32LE(record));
        return false;
    }
    const int32_t kind = ReadI32LE(record + 4);
    char path[1024] = {};
    bool hasPath = false;
    if (kind == KIND_STREAMED) {
        const char* fileName = nullptr;
        if (!GameImage_Text(ReadU32LE(record + 12), &fileName)) {
            GameFile_ReportDamage("sound %u: file name reference %u lies outside the file", slot,
                                  ReadU32LE(record + 12));
            return false;
        }
        hasPath = Audio_StreamBundlePath(fileName, path);
    }
    const AudioAssetDesc desc{name,
                              hasPath ? path : nullptr,
                              kind,
                              ReadF32LE(record + 20),
                              ReadI32LE(record + 28),
                              ReadI32LE(record + 32),
                              ReadF32LE(record + 36)};
    int32_t index = -1;
    Audio_ReportResult(ZZAL_AudioRegisterAsset(&desc, &index));
    return true;
}

bool ReadSoundChunk(uint8_t* data, uint32_t size, uint8_t*) { return Audio_LoadSoundChunk(data, size); }
bool ReadGroupChunk(uint8_t* data, uint32_t size, uint8_t*) { return Audio_LoadAudioGroupChunk(data, size); }
// The default group's blocks stay in the game image, which lives as long as the game.
bool ReadAudioChunk(uint8_t* data, uint32_t size, uint8_t*) {
    if (size == 0) return !Audio_IsDisabled();
    const ByteRange image = GameImage_Range();
    if (!image.begin || data < image.begin || data >= image.end) return false;
    return Audio_LoadAudioChunk(image, static_cast<uint64_t>(data - image.begin), 0);
}

ChunkReaderRegistration s_soundChunk("SOND", ChunkPass::Main, ReadSoundChunk);
ChunkReaderRegistration s_groupChunk("AGRP", ChunkPass::Main, ReadGroupChunk);
ChunkReaderRegistration s_audioChunk("AUDO", ChunkPass::Main, ReadAudioChunk);

}  // namespace

bool Audio_LoadSoundChunk(const uint8_t* body, uint32_t size) {
    if (Audio_IsDisabled()) return false;
    // The sounds registered below are found by name from the next lookup on.
    AssetNames_Changed();
    uint32_t count = 0;
    if (!ReadOffsetList(ByteRange{body, body + size}, "SOND", &count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = ReadU32LE(body + 4 + 4ull * i);
        if (offset == 0) RegisterPlaceholder();
        else if (!RegisterSound(i, offset)) return false;
    }
    return true;
}

// A record without a name (offset 0) still makes its group, unnamed, so that
// the groups keep the ids the sounds name them by.
bool Audio_LoadAudioGroupChunk(const uint8_t* body, uint32_t size) {
    if (Audio_IsDisabled()) return false;
    uint32_t count = 0;
    if (!ReadOffsetList(ByteRange{body, body + size}, "AGRP", &count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = ReadU32LE(body + 4 + 4ull * i);
        const char* name = nullptr;
        uint8_t* record = nullptr;
        if (offset != 0) {
            if (!GameImage_Pointer(offset, 4, &record) || !GameImage_Text(ReadU32LE(record), &name)) {
                GameFile_ReportDamage("audio group %u: record at offset %u lies outside the file", i, offset);
                return false;
            }
        }
        int32_t id = -1;
        Audio_ReportResult(ZZAL_GroupCreate(name, &id));
    }
    return true;
}

bool Audio_LoadAudioChunk(ByteRange file, uint64_t bodyOffset, int32_t group) {
    if (Audio_IsDisabled()) return false;
    const AudoCheck check = Audio_CheckAudoList(file, bodyOffset);
    if (!check.whole) {
        GameFile_ReportDamage("AUDO chunk: data block %u lies outside the file", check.badIndex);
        return false;
    }
    Audio_AttachAudoList(file, bodyOffset, group);
    return true;
}
