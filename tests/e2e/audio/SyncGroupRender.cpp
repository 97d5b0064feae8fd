// Offline render of a sync group of two Ogg Vorbis files streamed from disk:
// the engine mixes 48 kHz float stereo in 800-frame blocks and ticks after
// each, and the group's pass runs between blocks (its own thread stays
// parked, the engine being suspended before the group is made), so every
// block sees the buffers a running thread would have queued by then. The
// group starts at the second block; the result is a float WAV.
//
//   sync_group_render A.ogg B.ogg OUT.wav [--seconds S]
#include "tests/e2e/audio/FloatWavFile.h"
#include "tests/e2e/audio/OfflineDevice.h"
#include "ZZAL/src/Audio_Assets.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/Audio_SyncGroups.h"
#include "ZZAL/src/OggAudio.h"
#include "ZZAL/src/ZZALResult.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: sync_group_render A.ogg B.ogg OUT.wav [--seconds S]\n");
        return 2;
    }
    double seconds = argc >= 6 && std::strcmp(argv[4], "--seconds") == 0 ? std::atof(argv[5]) : 1.5;

    audio_render::OfflineDevice output(seconds);
    ZZAL_Init();
    ZZAL_EngineSuspend();

    int32_t tracks[2] = {-1, -1};
    int32_t group = -1;
    ZZAL_SyncGroupCreate(false, &group);
    for (int i = 0; i < 2; ++i) {
        int32_t stream = -1, track = -1;
        ZZAL_StreamCreate(argv[1 + i], &stream);
        if (ZZAL_SyncGroupAddAudio(group, stream, &track) != 0) {
            fprintf(stderr, "sync_group_render: %s", ZZAL_GetLastError());
            return 1;
        }
        tracks[i] = track;
    }
    COggSyncThread* record = g_OggAudio.SyncGroup(group);

    for (int b = 0; b < output.blocks; ++b) {
        if (b == 1) {
            zzalSetTickTime(zzalGetLastBlockTime());
            ZZAL_SyncGroupStart(group);
        }
        record->RunPass();
        output.MixBlock(b);
    }
    bool playing = true;
    ZZAL_SyncGroupIsPlaying(group, &playing);
    if (playing) fprintf(stderr, "sync_group_render: the group had not ended (tracks %d and %d)\n", tracks[0], tracks[1]);
    ZZAL_EngineResume();
    ZZAL_SyncGroupDestroy(group);
    zzalcSetContextsDevice(zzalcGetCurrentContext(), nullptr);
    ZZAL_Shutdown();
    return audio_render::WriteFloatWav(argv[3], output.rendered, audio_render::kRate) ? 0 : 1;
}
