// Reading a sound's format (rate, channels, duration) without playing it.
#include "ZZAL/src/OggChannelIO.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALResult.h"

namespace {

// Opens a decoder just long enough to copy a sound's format into its asset, over a host file for
// streamed sounds and over the image for those in memory.
void InfoFileOpened(void* file, void* context) {
    SOggChannel channel;
    channel.asset = static_cast<OggSound*>(context);
    if (ogg_open_decoder(channel, file, g_OggFileReaders) != 0) {
        // A failed open leaves the file with the caller, so it is closed here.
        ZZAL_FileSystem().close(file);
        return;
    }
    ogg_write_format(channel);
}  // the channel's decoder closes the file

void InfoFileFailed(void* context) {
    ZZAL_Log(ZZAL_LOG_ERROR, "Failed to open %s\n", static_cast<OggSound*>(context)->filePath.c_str());
}

}  // namespace

void ogg_read_sound_info(OggSound* asset) {
    if (asset->streamed) {
        ZZAL_FileSystem().open(asset->filePath.c_str(), asset, InfoFileOpened, InfoFileFailed);
        return;
    }
    SOggChannel channel;
    channel.asset = asset;
    if (ogg_open_decoder(channel, &channel, g_OggMemoryReaders) == 0) ogg_write_format(channel);
}
