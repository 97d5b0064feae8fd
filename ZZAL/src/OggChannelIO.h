#pragma once
// What the channel, the format reader and the whole-sound decoder share:
// the decoder's two reader sets, opening and clearing a channel's decoder,
// and recording a channel's errors in its owner's text.
#include "ZZAL/src/OggChannel.h"
#include <tremor/ivorbisfile.h>

// Over the asset's Ogg image, with the channel as data source.
extern const ov_callbacks g_OggMemoryReaders;
// Over a file of the host's file table, with the file as data source.
extern const ov_callbacks g_OggFileReaders;

// ov_open_callbacks over `data`; the channel's decoder is open when it gives 0.
int ogg_open_decoder(SOggChannel& channel, void* data, const ov_callbacks& readers);
void ogg_clear_decoder(SOggChannel& channel);
// Copies the open stream's rate, channels and duration into the asset.
void ogg_write_format(SOggChannel& channel);
// Appends to the owner's error text; a channel without owner records nothing.
void ogg_channel_error(SOggChannel& channel, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The continuations of a streamed play's file open.
void ogg_stream_file_opened(void* file, void* context);
void ogg_stream_file_failed(void* context);
// Opens the decoder over an open file (closing the file when that fails).
bool ogg_open_file_stream(void* file, SOggChannel& channel);

// Fills the asset's format without playing it.
void ogg_read_sound_info(OggSound* asset);
