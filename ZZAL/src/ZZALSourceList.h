#pragma once
// Helpers of the core's own files over a context's sources and queues; the
// caller holds the context's lock.
#include "ZZAL/src/ZZALTypes.h"

// True while a source of the context plays the buffer or holds it in its queue.
bool zzalBufferInUse(const ALCcontext_struct* context, const ZZALBuffer* buffer);
// True while the buffer sits in some source's queue.
bool zzalBufferQueued(const ALCcontext_struct* context, const ZZALBuffer* buffer);
