// The "ACRV" chunk and curve records: channels of points, each point six
// numbers. A curve of the chunk takes the slot of its position in the
// chunk's list, so that its index names it even after an empty position.
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameImage.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/AnimCurve_Load.h"
#include "Files/Sequence/SequenceReader.h"
#include "Platform/MemoryManager.h"

namespace {

// Builds curves from bytes, either all those of a chunk or one from a record, with ReadCurveBody
// shared by both. A chunk curve has its name read before the body; a record has only the body
// here. Read failures gather in r.ok, which is tested after a group of reads and before their
// counts are used.
constexpr uint64_t kChannelHeaderBytes = 16;
constexpr uint64_t kPointBytes = 24;

template <class T>
T** NewList(int32_t count) {
    if (count <= 0) return nullptr;
    return static_cast<T**>(MemoryManager::Alloc(sizeof(T*) * static_cast<uint64_t>(count), __FILE__, __LINE__, true));
}

CAnimCurveChannel* ReadChannel(SeqReader& r) {
    auto* channel = new CAnimCurveChannel();
    channel->SetName(r.Text());
    channel->type = r.I32();
    channel->iterations = r.I32();
    const int32_t count = r.Count(kPointBytes);
    if (!r.ok) return nullptr;
    CCurvePoint** points = NewList<CCurvePoint>(count);
    for (int32_t i = 0; i < count && points; ++i) {
        auto* point = new CCurvePoint();
        float* fields[] = {&point->posx, &point->value, &point->inHandleX, &point->inHandleY, &point->outHandleX,
                           &point->outHandleY};
        for (float* field : fields) *field = r.F32();
        point->Touch();
        points[i] = point;
    }
    channel->SetPoints(points, points ? count : 0);
    // The channel's stamp comes after its points', yet the first evaluation still samples them
    // because the list starts empty.
    channel->Touch();
    return channel;
}

// The skipped word, the channel count and the channels, into the curve.
bool ReadCurveBody(SeqReader& r, CAnimCurve* curve) {
    r.U32();
    const int32_t count = r.Count(kChannelHeaderBytes);
    if (!r.ok) return false;
    CAnimCurveChannel** channels = NewList<CAnimCurveChannel>(count);
    for (int32_t i = 0; i < count && channels; ++i) {
        channels[i] = ReadChannel(r);
        if (!r.ok) {
            // Only the array is freed; the channels already read are the collector's.
            MemoryManager::Free(channels);
            return false;
        }
    }
    curve->SetChannels(channels, channels ? count : 0);
    curve->Touch();
    return true;
}

bool AnimCurve_LoadChunk(uint8_t* data, uint32_t size, uint8_t*) {
    SeqReader r{data, data + size, data, "ACRV"};
    r.U32();
    const int32_t count = r.Count(4);
    const uint8_t* list = r.Take(4ull * static_cast<uint64_t>(count));
    // r.ok is tested before each offset is read, so a failed read of the list ends the loop first.
    for (int32_t i = 0; i < count && r.ok; ++i) {
        const uint32_t offset = ReadU32LE(list + 4ull * i);
        // Offsets 64, 0 and 200 fill slots 0 and 2 and leave slot 1 empty.
        if (offset == 0) continue;
        if (!r.Seek(offset)) return false;
        auto* curve = new CAnimCurve();
        curve->SetName(r.Text());
        if (!ReadCurveBody(r, curve)) return false;
        if (!AnimCurve_PlaceAt(curve, i)) {
            r.Fail("curve %d: its slot is taken", i);
            return false;
        }
        curve->fromFile = true;
    }
    return r.ok;
}

// Constructed during static initialization, which ties the chunk name to the loader without a
// direct call.
ChunkReaderRegistration s_curveChunk("ACRV", ChunkPass::Main, AnimCurve_LoadChunk);

}  // namespace

CAnimCurve* AnimCurve_LoadRecord(SeqReader& reader, bool registered) {
    CAnimCurve* curve = registered ? AnimCurve_Create() : new CAnimCurve();
    if (curve && ReadCurveBody(reader, curve)) return curve;
    // A registered curve already holds a slot and must give it up when its body fails to read.
    AnimCurve_Destroy(curve);
    return nullptr;
}
