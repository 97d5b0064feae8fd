// The decoder's readers over memory and over the host's files, and its
// error names.
#include "ZZAL/src/OggChannelIO.h"
#include "ZZAL/src/ZZALHost.h"
#include <algorithm>
#include <cstring>

namespace {

// Gives the Vorbis decoder its input from two kinds of source and turns its error codes into text.
// The memory readers treat a channel as a file: readPosition is the file pointer, and the asset's
// image and length are the content. The file readers keep no state and pass each call on to the
// host's file system. Callers choose the set that matches the data pointer they give to
// ogg_open_decoder, since the readers cast that pointer unchecked.
size_t MemoryRead(void* destination, size_t itemSize, size_t itemCount, void* source) {
    SOggChannel& channel = *static_cast<SOggChannel*>(source);
    const uint64_t size = static_cast<uint64_t>(std::max(channel.asset->oggImageLength, 0));
    const uint64_t left = channel.readPosition < size ? size - channel.readPosition : 0;
    // Near the end the request is cut to what is left: with 100 bytes and position 90, a request
    // for 20 copies 10, and the next read gives 0, which the decoder takes as the end.
    const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(itemSize) * itemCount, left);
    if (count > 0) std::memcpy(destination, channel.asset->oggImage + channel.readPosition, count);
    channel.readPosition += static_cast<uint32_t>(count);
    return count;
}

int MemorySeek(void* source, ogg_int64_t offset, int origin) {
    SOggChannel& channel = *static_cast<SOggChannel*>(source);
    const int64_t size = std::max(channel.asset->oggImageLength, 0);
    int64_t base = 0;
    switch (origin) {
        case 0: base = 0; break;
        case 1: base = channel.readPosition; break;
        // Seeking to offset 0 from here and then asking MemoryTell gives the image's length.
        case 2: base = size; break;
        default: return -1;
    }
    const int64_t target = base + offset;
    // A target before the start leaves the position as it was; one past the end fails too but
    // moves the position to the end. Exactly size is valid. Both tests come before the cast to
    // unsigned.
    if (target < 0) return -1;
    if (target > size) {
        channel.readPosition = static_cast<uint32_t>(size);
        return -1;
    }
    channel.readPosition = static_cast<uint32_t>(target);
    return 0;
}

// The image belongs to the asset, so closing the decoder leaves it alone.
int MemoryClose(void*) { return 0; }

long MemoryTell(void* source) { return static_cast<long>(static_cast<SOggChannel*>(source)->readPosition); }

size_t FileRead(void* destination, size_t itemSize, size_t itemCount, void* file) {
    return ZZAL_FileSystem().read(destination, itemSize, itemCount, file);
}
int FileSeek(void* file, ogg_int64_t offset, int origin) { return ZZAL_FileSystem().seek(file, offset, origin); }
int FileClose(void* file) { return ZZAL_FileSystem().close(file); }
long FileTell(void* file) { return static_cast<long>(ZZAL_FileSystem().tell(file)); }

}  // namespace

// The order is fixed by ov_callbacks: read, seek, close, tell.
const ov_callbacks g_OggMemoryReaders = {MemoryRead, MemorySeek, MemoryClose, MemoryTell};
const ov_callbacks g_OggFileReaders = {FileRead, FileSeek, FileClose, FileTell};

const char* ogg_error_name(int code) {
    switch (code) {
        case -1: return "The call returned a 'false' status.";
        case -3:
            return "There was an interruption in the data (one of: garbage between pages, loss of sync followed by "
                   "recapture, or a corrupt page)";
        case -128: return "A read from media returned an error.";
        case -129: return "Internal logic fault; indicates a bug or heap/stack corruption.";
        case -130: return "The bitstream makes use of a feature not implemented in this library version.";
        case -131: return "Invalid argument value.";
        case -132: return "Bitstream/page/packet is not Vorbis data.";
        case -133: return "Invalid Vorbis bitstream header.";
        case -134: return "Vorbis version mismatch.";
        case -135: return "Packet data submitted to vorbis_synthesis is not audio data.";
        case -136: return "Invalid packet submitted to vorbis_synthesis.";
        case -137: return "Invalid stream section supplied to libvorbis/libvorbisfile, or the requested link is corrupt.";
        case -138: return "Bitstream is not seekable.";
        default: return "Unknown return/error code.";
    }
}
