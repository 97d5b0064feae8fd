// Registration, data attachment, streams and the asset queries.
#include "ZZAL/src/Audio_Assets.h"
#include "ZZAL/src/AudioAsset.h"
#include "ZZAL/src/AudioGroup.h"
#include "ZZAL/src/AudioNoise.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/Audio_Voices.h"
#include "ZZAL/src/OggAudio.h"
#include "ZZAL/src/ZZALResult.h"

namespace {

// Keeps the asset tables of g_AudioAssets and answers queries about them by index. Registration
// and stream creation put a new record in the slot Audio_FreeSlot names, or at the table's end,
// and give its index back; sample data is attached later, found by group id and index within the
// group. The queries turn an asset index, or for some of them an instance id, back into the
// record. Destroying a stream and testing whether a group is silent also walk g_AudioVoices.
int32_t NullParameter() { return ZZAL_SetError(ZZAL_NULL_PARAMETER, "A given parameter was nullptr\n"); }
int32_t MissingAsset() { return ZZAL_SetError(ZZAL_NO_SUCH_OBJECT, "Index did not map to an existing audio asset\n"); }

// Sets all three flags whatever the kind. Kinds 1 to 100 are streamed and compressed, 102 is
// compressed without streaming, 103 is decompressed on load; 0, 101 and other values leave all
// three false.
void SetKindFlags(AudioAsset& asset, int32_t kind) {
    bool oggStream = (kind >= 1 && kind <= 99) || kind == 100;
    asset.streamed = oggStream;
    asset.compressed = oggStream || kind == 102;
    asset.decompressOnLoad = kind == 103;
}

// The asset of an index or of an instance's voice: 0, 6 for an unknown
// instance, then 1 (instances) or 5 (indices) without the asset.
int32_t AssetOfIndexOrInstance(int32_t index, AudioAsset*& asset) {
    asset = nullptr;
    if (Audio_IsInstanceId(index)) {
        AudioNoise* voice = Audio_FindInstance(index);
        if (!voice) return ZZAL_SetError(ZZAL_NO_SUCH_INSTANCE, "Index did not map to an existing sound instance\n");
        asset = voice->Asset();
        if (!asset) return ZZAL_SetError(ZZAL_FAILED, "Sound instance did not map to a valid audio asset\n");
        return ZZAL_OK;
    }
    asset = Audio_FindAsset(index);
    return asset ? ZZAL_OK : MissingAsset();
}

template <typename Visit>
void ForEachAssetIndex(Visit visit) {
    // A table's position in this array is its number in the index, so the order is fixed: table 3,
    // slot 2 gives 3 * 100000 + 2 = 300002. Null slots are skipped, which leaves gaps in the
    // visited numbers.
    const std::vector<std::unique_ptr<AudioAsset>>* tables[] = {&g_AudioAssets.sounds, &g_AudioAssets.bufferSounds,
                                                                &g_AudioAssets.queues, &g_AudioAssets.streams};
    for (int32_t t = 0; t < 4; ++t)
        for (size_t slot = 0; slot < tables[t]->size(); ++slot)
            if ((*tables[t])[slot]) visit(t * 100000 + static_cast<int32_t>(slot));
}

}  // namespace

int32_t ZZAL_AudioRegisterAsset(const AudioAssetDesc* desc, int32_t* outIndex) {
    if (!desc || !outIndex) return NullParameter();
    auto& sounds = g_AudioAssets.sounds;
    auto& names = g_AudioAssets.names;
    size_t slot = Audio_FreeSlot(sounds);
    // A free slot can still have a name in the parallel names table; registration then stops
    // before anything has changed.
    if (slot < sounds.size() && slot < names.size() && !names[slot].empty())
        return ZZAL_SetError(ZZAL_FAILED, "Audio index already contains asset data\n");
    auto asset = std::make_unique<AudioAsset>();
    asset->name = desc->name ? desc->name : "";
    if (desc->filePath) asset->filePath = desc->filePath;
    asset->gain.Set(0, desc->gain);
    asset->groupDataIndex = desc->groupDataIndex;
    asset->duration = desc->duration;
    asset->groupId = desc->groupId;
    SetKindFlags(*asset, desc->kind);
    // Moving the unique_ptr into the table leaves the record at the same address, so this pointer
    // serves the name and group steps after the move, when asset itself is null.
    AudioAsset* record = asset.get();
    if (slot < sounds.size()) sounds[slot] = std::move(asset);
    else sounds.push_back(std::move(asset));
    if (names.size() <= slot) names.resize(slot + 1);
    names[slot] = record->name;
    int32_t index = static_cast<int32_t>(slot);
    // emplace does not overwrite an entry, so when two sounds share a name, the first one's index
    // stays in the map.
    g_AudioAssets.nameMap.emplace(record->name, index);
    if (AudioGroup* group = g_AudioGroups.Find(record->groupId)) group->AddAsset(record);
    *outIndex = index;
    return ZZAL_OK;
}

// Attaches to the first sound that matches both numbers. The block's pointer is stored without a
// copy, so the caller has to keep the memory alive for as long as the sound may use it.
int32_t ZZAL_AudioAttachData(int32_t groupId, int32_t groupDataIndex, const uint8_t* dataBlock) {
    for (const auto& asset : g_AudioAssets.sounds) {
        if (!asset || asset->groupId != groupId || asset->groupDataIndex != groupDataIndex) continue;
        // The old buffer goes before the new block comes in, so no buffer made from earlier data
        // stays with the record.
        asset->FreeALBuffer();
        asset->dataBlock = dataBlock;
        return ZZAL_OK;
    }
    return ZZAL_SetError(ZZAL_NO_SUCH_OBJECT,
                         "An audio asset from the given audio group with the given index could not be found\n");
}

int32_t ZZAL_StreamCreate(const char* filePath, int32_t* outIndex) {
    if (!outIndex) return NullParameter();
    auto& streams = g_AudioAssets.streams;
    size_t slot = Audio_FreeSlot(streams);
    auto stream = std::make_unique<AudioAsset>();
    stream->buffer = 0;
    stream->channels = 1;
    stream->streamed = stream->compressed = true;
    stream->name = stream->filePath = filePath ? filePath : "";
    if (slot < streams.size()) streams[slot] = std::move(stream);
    else streams.push_back(std::move(stream));
    // Comes after the fields above are set, because the record is all the reader is given: the
    // path has to be in it.
    g_OggAudio.ReadSoundInfo(streams[slot].get());
    *outIndex = kAudioStreamBase + static_cast<int32_t>(slot);
    return ZZAL_OK;
}

int32_t ZZAL_StreamDestroy(int32_t index) {
    // The index must lie in the stream range first, so a game sound such as index 5 is refused
    // here even if it exists.
    AudioAsset* stream = index >= kAudioStreamBase && index < g_AudioConfig.firstInstanceId ? Audio_FindAsset(index) : nullptr;
    if (!stream) return ZZAL_SetError(ZZAL_NO_SUCH_OBJECT, "Index did not map to an existing audio stream\n");
    // Voices are stopped while their asset is still unmarked. The record is then flagged as freed,
    // not erased, so the indices of the other streams do not shift.
    for (const auto& voice : g_AudioVoices)
        if (voice->assetIndex == index) Audio_StopSoundNoise(voice.get(), true);
    stream->freed = true;
    return ZZAL_OK;
}

int32_t ZZAL_AudioGetType(int32_t index, int32_t* out) {
    if (!out) return NullParameter();
    AudioAsset* asset = Audio_FindAsset(index);
    if (!asset) return MissingAsset();
    *out = asset->streamed ? 1 : 0;
    return ZZAL_OK;
}

int32_t ZZAL_AudioGetLength(int32_t index, float* out) {
    if (!out) return NullParameter();
    AudioAsset* asset = nullptr;
    // Relies on ZZAL_OK being 0: any other code enters the branch and is returned, with out left
    // unwritten.
    if (int32_t result = AssetOfIndexOrInstance(index, asset)) return result;
    *out = asset->duration;
    return ZZAL_OK;
}

// Reads the names table, not the record. An asset index outside it, or one with an empty name,
// gives a null name and still ZZAL_OK, while an unknown instance id is an error. The pointer
// belongs to the names table, so the text should be copied before a later registration can resize
// it.
int32_t ZZAL_AudioGetName(int32_t index, const char** out) {
    if (!out) return NullParameter();
    if (Audio_IsInstanceId(index)) {
        AudioNoise* voice = Audio_FindInstance(index);
        if (!voice) return ZZAL_SetError(ZZAL_NO_SUCH_INSTANCE, "Index did not map to an existing sound instance\n");
        index = voice->assetIndex;
    }
    const auto& names = g_AudioAssets.names;
    bool named = index >= 0 && static_cast<size_t>(index) < names.size() && !names[static_cast<size_t>(index)].empty();
    *out = named ? names[static_cast<size_t>(index)].c_str() : nullptr;
    return ZZAL_OK;
}

int32_t ZZAL_AudioGetFilePath(int32_t index, const char** out) {
    if (!out) return NullParameter();
    AudioAsset* asset = Audio_FindAsset(index);
    if (!asset) return MissingAsset();
    *out = asset->filePath.empty() ? nullptr : asset->filePath.c_str();
    return ZZAL_OK;
}

int32_t ZZAL_AudioGetGroup(int32_t index, int32_t* out) {
    if (!out) return NullParameter();
    AudioAsset* asset = nullptr;
    if (int32_t result = AssetOfIndexOrInstance(index, asset)) return result;
    *out = asset->groupId;
    return ZZAL_OK;
}

int32_t ZZAL_AudioGetIndexByName(const char* name, int32_t* out) {
    if (!name || !out) return NullParameter();
    auto found = g_AudioAssets.nameMap.find(name);
    if (found == g_AudioAssets.nameMap.end())
        return ZZAL_SetError(ZZAL_OUT_OF_RANGE, "Name did not map to an existing audio asset\n");
    *out = found->second;
    return ZZAL_OK;
}

int32_t ZZAL_AudioGetNumAssets(int32_t* out) {
    if (!out) return NullParameter();
    int32_t count = 0;
    ForEachAssetIndex([&count](int32_t) { ++count; });
    *out = count;
    return ZZAL_OK;
}

// The array needs room for as many entries as ZZAL_AudioGetNumAssets counts; both use the same
// walk, so they agree as long as the tables do not change in between.
int32_t ZZAL_AudioGetAssets(int32_t* out) {
    if (!out) return NullParameter();
    ForEachAssetIndex([&out](int32_t index) { *out++ = index; });
    return ZZAL_OK;
}

// Does nothing when no group has this id, even if sounds carry it; the function below makes no
// such test.
void Audio_PrepareGroupAssets(int32_t groupId) {
    if (g_AudioGroups.Find(groupId)) Audio_PrepareSoundsOfGroup(groupId);
}

void Audio_PrepareSoundsOfGroup(int32_t groupId) {
    for (const auto& asset : g_AudioAssets.sounds)
        if (asset && asset->groupId == groupId) asset->Prepare();
}

bool Audio_GroupIsSilent(int32_t groupId) {
    for (const auto& voice : g_AudioVoices) {
        if (!voice->active) continue;
        const AudioAsset* asset = voice->Asset();
        if (asset && asset->groupId == groupId) return false;
    }
    // A sync group decodes its tracks from the group's data, also when it
    // starts again later.
    for (const auto& asset : g_AudioAssets.sounds)
        if (asset && asset->groupId == groupId && g_OggAudio.SyncGroupsHold(asset.get())) return false;
    return true;
}
