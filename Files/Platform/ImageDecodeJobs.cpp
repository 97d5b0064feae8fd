/*
 * Turns the blocking image decoders into background jobs. Each entry point picks a decoder and
 * calls Submit, which packs the arguments into a heap record and queues it; on a worker, Run
 * decodes, hands the result to the callback and frees the record. The pixels pass to the callback,
 * and nothing here keeps or frees them.
 */
#include "Files/Platform/ImageDecodeJobs.h"

#include "Files/Platform/GIFDecode.h"
#include "Files/Platform/JPEGDecode.h"
#include "Files/Platform/PNGDecode.h"
#include "Files/Platform/QOIFDecode.h"
#include "Platform/JobManager.h"

#include <new>

namespace {

// Allocated by Submit and freed once: by Run after the callback, by Drop, or by Submit when the
// job is refused.
struct DecodeJob {
    const void* data;
    int size;
    bool scale;
    ImageDecodedCallback callback;
    void* user;
};

// The decoder is a template argument, so each format gets its own plain function to queue and the
// record needs no format field.
template <unsigned char* (*kDecode)(const DecodeJob&, int*, int*)>
int Run(void* argument) {
    auto* job = static_cast<DecodeJob*>(argument);
    int width = -1;
    int height = -1;
    unsigned char* pixels = kDecode(*job, &width, &height);
    if (pixels == nullptr) width = height = -1;
    job->callback(pixels, width, height, job->user);
    delete job;
    return 0;
}

// A job dropped unrun (the manager shutting down) only releases its record.
void Drop(void* argument) { delete static_cast<DecodeJob*>(argument); }

template <unsigned char* (*kDecode)(const DecodeJob&, int*, int*)>
bool Submit(const void* data, int size, ImageDecodedCallback callback, void* user, int32_t token, bool scale) {
    if (data == nullptr || size <= 0 || callback == nullptr || g_JobManager == nullptr) return false;
    auto* job = new (std::nothrow) DecodeJob{data, size, scale, callback, user};
    if (job == nullptr) return false;
    // Once the job is accepted, a worker may already have run it and deleted the record, so job
    // must not be touched after success.
    if (g_JobManager->AddJob(Run<kDecode>, Drop, job, token, nullptr, 0, false) < 0) {
        delete job;
        return false;
    }
    return true;
}

unsigned char* PNG(const DecodeJob& job, int* w, int* h) { return DecodePNG(job.data, job.size, w, h, job.scale); }
unsigned char* QOIF(const DecodeJob& job, int* w, int* h) { return ReadQOIF(job.data, job.size, w, h); }
unsigned char* JPEG(const DecodeJob& job, int* w, int* h) { return ReadJPEG(job.data, job.size, w, h); }
unsigned char* GIF(const DecodeJob& job, int* w, int* h) { return ReadGIF(job.data, job.size, w, h, true); }

}  // namespace

bool DecodePNGAsync(const void* data, int size, ImageDecodedCallback callback, void* user, int32_t token, bool scale) {
    return Submit<PNG>(data, size, callback, user, token, scale);
}

bool DecodeQOIFAsync(const void* data, int size, ImageDecodedCallback callback, void* user, int32_t token, bool scale) {
    return Submit<QOIF>(data, size, callback, user, token, scale);
}

bool DecodeJPEGAsync(const void* data, int size, ImageDecodedCallback callback, void* user, int32_t token, bool scale) {
    return Submit<JPEG>(data, size, callback, user, token, scale);
}

bool DecodeGIFAsync(const void* data, int size, ImageDecodedCallback callback, void* user, int32_t token, bool scale) {
    return Submit<GIF>(data, size, callback, user, token, scale);
}
