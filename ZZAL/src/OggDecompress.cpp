// Decoding a whole Ogg Vorbis sound into one core buffer of 16-bit PCM.
#include "ZZAL/src/OggAudio.h"
#include "ZZAL/src/OggChannelIO.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALResult.h"
#include <algorithm>
#include <climits>

// Decodes an asset's compressed image in one go and hands the samples to the core as a single
// buffer, whose name is the result. A channel local to the call carries the read position, and the
// decoder pulls bytes through the memory readers. The format and total length are checked before
// memory is taken, because the later casts to 32-bit sizes rely on them. A result of 0 means no
// sound was made, while a stream that breaks off early still gives a shorter one.
uint32_t DecompressOgg(OggSound* asset) {
    if (!asset || !asset->oggImage || asset->oggImageLength <= 0) return 0;
    const char* name = asset->name.c_str();
    ZZAL_Log(ZZAL_LOG_INFO, "Decoding ogg %s ...\n", name);
    SOggChannel channel;
    channel.asset = asset;
    // The channel is passed as its own data source: the readers find the image through
    // channel.asset, so that is set first.
    int result = ogg_open_decoder(channel, &channel, g_OggMemoryReaders);
    if (result != 0) {
        ZZAL_Log(ZZAL_LOG_ERROR, "Error %d opening ogg stream for %s\n", result, name);
        return 0;
    }
    // The buffer holds 16-bit mono or stereo frames, and a byte count that
    // fits a signed 32-bit size.
    const vorbis_info* info = ov_info(&channel.decoder, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0) {
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: ogg sound %s has %d channels at %ld Hz; only mono and stereo are supported\n",
                 name, info ? info->channels : 0, info ? info->rate : 0L);
        return 0;
    }
    const int64_t frames = ov_pcm_total(&channel.decoder, -1);
    // A 16-bit frame takes 2 bytes in mono and 4 in stereo: 441000 stereo frames, ten seconds at
    // 44100 Hz, make 1764000 bytes.
    const long long bytes = static_cast<long long>(frames) * (info->channels == 1 ? 2 : 4);
    if (frames < 0 || bytes > INT_MAX) {
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: ogg sound %s decodes to %lld bytes, more than one buffer can hold\n", name, bytes);
        return 0;
    }
    uint8_t* pcm = static_cast<uint8_t*>(ZZAL_Alloc(static_cast<uint64_t>(bytes)));
    if (!pcm) {
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: failed to allocate buffer of %lld bytes for sound %s\n", bytes, name);
        return 0;
    }
    long long got = 0;
    while (got < bytes) {
        int bitstream = 0;
        // One ov_read may give far less than was asked for, so the loop goes on from got. The
        // remaining count fits an int because bytes was held to INT_MAX above.
        long n = ov_read(&channel.decoder, reinterpret_cast<char*>(pcm + got), static_cast<int>(bytes - got), &bitstream);
        if (n < 0) ZZAL_Log(ZZAL_LOG_ERROR, "ov_read error: %d\n", static_cast<int>(n));
        if (n <= 0) break;
        got += n;
    }
    if (got != bytes) ZZAL_Log(ZZAL_LOG_WARNING, "Ogg unexpected decompressed size: %d (expected: %lld)\n", static_cast<int>(got), bytes);
    // A buffer takes no empty data: nothing decoded is nothing to play.
    if (got == 0) {
        ZZAL_Free(pcm);
        return 0;
    }
    uint32_t buffer = 0;
    zzalGenBuffers(1, &buffer);
    ZZAL_CHECK_CORE("Generating buffer");
    zzalBufferData(buffer, info->channels == 1 ? ZZAL_FORMAT_MONO16 : ZZAL_FORMAT_STEREO16, pcm, static_cast<int32_t>(got),
                   static_cast<int32_t>(info->rate));
    ZZAL_CHECK_CORE("Buffering data");
    return buffer;
}
