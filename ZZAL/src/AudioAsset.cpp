// The asset record, its preparation and the table lookup.
#include "ZZAL/src/AudioAsset.h"
#include "ZZAL/src/OggAudio.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALResult.h"
#include <cstring>
#include <stdexcept>

AudioAssetTables g_AudioAssets;

AudioAsset::~AudioAsset() { FreeALBuffer(); }

// Asks the core whether the name still exists before deleting it. The field ends at -1 either way,
// so a second call does nothing.
void AudioAsset::FreeALBuffer() {
    if (buffer > 0 && zzalIsBuffer(static_cast<uint32_t>(buffer))) {
        uint32_t name = static_cast<uint32_t>(buffer);
        zzalDeleteBuffers(1, &name);
        ZZAL_CHECK_CORE("Deleting buffer");
    }
    buffer = -1;
}

// Takes one of three routes: decode the whole Ogg image into a core buffer, keep only a pointer to
// the image, or build a buffer from a WAV image. Decompressing on load wins if both flags are set.
// On failure the buffer field keeps its earlier value.
void AudioAsset::Prepare() {
    if (!dataBlock || streamed) return;
    uint32_t length = 0;
    // Copied bytewise because the block need not be aligned for a uint32.
    std::memcpy(&length, dataBlock, sizeof length);
    const uint8_t* image = dataBlock + sizeof length;
    if (decompressOnLoad || compressed) {
        oggImage = image;
        oggImageLength = static_cast<int32_t>(length);
    }
    if (decompressOnLoad) {
        uint32_t decoded = DecompressOgg(this);
        if (decoded == 0) return;
        buffer = static_cast<int32_t>(decoded);
        // Deleting the buffer frees the decoded samples.
        zzalBufferOwnData(decoded);
        ZZAL_CHECK_CORE("Flagging buffer");
        return;
    }
    // Played by the Ogg manager, which decodes it while it plays.
    if (compressed) return;
    // Clears any older error, so the check below sees only this call's result.
    zzalGetError();
    uint32_t created = zzalCreateBufferFromWav(image, length);
    if (zzalGetError() != ZZAL_NO_ERROR || created == 0) {
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: Failed to create AL buffer from file image\n");
        return;
    }
    buffer = static_cast<int32_t>(created);
}

// The rate is looked up once and then kept. A result of 0 or less is not taken as known, so the
// next call asks again, for example after Prepare has made the buffer.
int32_t AudioAsset::GetSampleRate() {
    if (sampleRate > 0) return sampleRate;
    if (PlayedByOgg()) {
        g_OggAudio.ReadSoundInfo(this);
        return sampleRate;
    }
    if (buffer <= 0) return 0;
    int32_t rate = 0;
    zzalGetBufferi(static_cast<uint32_t>(buffer), ZZAL_FREQUENCY, &rate);
    sampleRate = rate;
    return rate;
}

int32_t AudioAsset::GetNumChannels() {
    if (channels > 0) return channels;
    if (PlayedByOgg()) {
        g_OggAudio.ReadSoundInfo(this);
        return channels;
    }
    if (buffer <= 0) return 0;
    int32_t count = 0;
    zzalGetBufferi(static_cast<uint32_t>(buffer), ZZAL_CHANNELS, &count);
    channels = count;
    return count;
}

namespace {

// A slot past the end of a table logs the range error's own text.
AudioAsset* AssetSlotChecked(std::vector<std::unique_ptr<AudioAsset>>& table, int32_t slot) {
    try {
        return table.at(static_cast<size_t>(slot)).get();
    } catch (const std::out_of_range& error) {
        ZZAL_Log(ZZAL_LOG_WARNING, "%s\n", error.what());
        return nullptr;
    }
}

}  // namespace

AudioAsset* Audio_FindAssetOutOfLine(int32_t index) {
    if (index < 0) return nullptr;
    if (index < kAudioBufferSoundBase) return AssetSlotChecked(g_AudioAssets.sounds, index);
    // Index 200005 gives table 2 and slot 5, the sixth play queue.
    int32_t slot = index % 100000;
    switch (index / 100000) {
        case 1: return AssetSlotChecked(g_AudioAssets.bufferSounds, slot);
        case 2: return AssetSlotChecked(g_AudioAssets.queues, slot);
        case 3: {
            auto& streams = g_AudioAssets.streams;
            // Unlike the other tables, a slot past the end returns null without a log line, and so
            // does a stream marked as freed.
            if (static_cast<size_t>(slot) >= streams.size()) return nullptr;
            AudioAsset* stream = streams[static_cast<size_t>(slot)].get();
            return stream && !stream->freed ? stream : nullptr;
        }
        // Index 400007 ends up at game sound 7.
        default: return AssetSlotChecked(g_AudioAssets.sounds, slot);
    }
}


// A result equal to the table's size means no slot is free and the table has to grow before it is
// used.
size_t Audio_FreeSlot(const std::vector<std::unique_ptr<AudioAsset>>& table) {
    for (size_t i = 0; i < table.size(); ++i)
        if (!table[i]) return i;
    return table.size();
}

void Audio_FreeAllAssets() {
    // Clearing a table destroys its assets, and each deletes its core buffer, so the core must
    // still be running. Pointers from Audio_FindAsset are invalid afterwards.
    g_AudioAssets.sounds.clear();
    g_AudioAssets.bufferSounds.clear();
    g_AudioAssets.queues.clear();
    g_AudioAssets.streams.clear();
    g_AudioAssets.names.clear();
    g_AudioAssets.nameMap.clear();
}
