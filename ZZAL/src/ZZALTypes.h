#pragma once
// The records of the engine's source and buffer core, which follows the call
// shapes and enumeration values of OpenAL 1.1 with additions of its own:
// the context, its buffers and sources.
#include "ZZAL/src/AudioMutex.h"
#include <atomic>
#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

struct ALCdevice_struct;
struct MixerBus;

// Sample formats (interleaved frames).
constexpr int32_t ZZAL_FORMAT_MONO8 = 0x1100;
constexpr int32_t ZZAL_FORMAT_MONO16 = 0x1101;
constexpr int32_t ZZAL_FORMAT_STEREO8 = 0x1102;
constexpr int32_t ZZAL_FORMAT_STEREO16 = 0x1103;
constexpr int32_t ZZAL_FORMAT_MONO_FLOAT32 = 0x10010;
constexpr int32_t ZZAL_FORMAT_STEREO_FLOAT32 = 0x10011;
constexpr int32_t ZZAL_FORMAT_MONO_DOUBLE = 0x10012;
constexpr int32_t ZZAL_FORMAT_STEREO_DOUBLE = 0x10013;

// Error codes.
constexpr int32_t ZZAL_NO_ERROR = 0;
constexpr int32_t ZZAL_INVALID_NAME = 0xA001;
constexpr int32_t ZZAL_INVALID_ENUM = 0xA002;
constexpr int32_t ZZAL_INVALID_VALUE = 0xA003;
constexpr int32_t ZZAL_INVALID_OPERATION = 0xA004;
constexpr int32_t ZZAL_OUT_OF_MEMORY = 0xA005;

// Source states.
constexpr int32_t ZZAL_INITIAL = 0x1011;
constexpr int32_t ZZAL_PLAYING = 0x1012;
constexpr int32_t ZZAL_PAUSED = 0x1013;
constexpr int32_t ZZAL_STOPPED = 0x1014;

// Parameters.
constexpr int32_t ZZAL_SOURCE_RELATIVE = 0x202;
constexpr int32_t ZZAL_CONE_INNER_ANGLE = 0x1001;
constexpr int32_t ZZAL_CONE_OUTER_ANGLE = 0x1002;
constexpr int32_t ZZAL_PITCH = 0x1003;
constexpr int32_t ZZAL_POSITION = 0x1004;
constexpr int32_t ZZAL_DIRECTION = 0x1005;
constexpr int32_t ZZAL_VELOCITY = 0x1006;
constexpr int32_t ZZAL_LOOPING = 0x1007;
constexpr int32_t ZZAL_BUFFER = 0x1009;
constexpr int32_t ZZAL_GAIN = 0x100A;
constexpr int32_t ZZAL_MIN_GAIN = 0x100D;
constexpr int32_t ZZAL_MAX_GAIN = 0x100E;
constexpr int32_t ZZAL_ORIENTATION = 0x100F;
constexpr int32_t ZZAL_SOURCE_STATE = 0x1010;
constexpr int32_t ZZAL_BUFFERS_QUEUED = 0x1015;
constexpr int32_t ZZAL_BUFFERS_PROCESSED = 0x1016;
constexpr int32_t ZZAL_LOOP_START = 0x1018;
constexpr int32_t ZZAL_LOOP_END = 0x1019;
constexpr int32_t ZZAL_REFERENCE_DISTANCE = 0x1020;
constexpr int32_t ZZAL_ROLLOFF_FACTOR = 0x1021;
constexpr int32_t ZZAL_CONE_OUTER_GAIN = 0x1022;
constexpr int32_t ZZAL_MAX_DISTANCE = 0x1023;
constexpr int32_t ZZAL_SEC_OFFSET = 0x1024;
constexpr int32_t ZZAL_SAMPLE_OFFSET = 0x1025;
constexpr int32_t ZZAL_BYTE_OFFSET = 0x1026;
constexpr int32_t ZZAL_SOURCE_TYPE = 0x1027;
constexpr int32_t ZZAL_UNDETERMINED = 0x1030;
constexpr int32_t ZZAL_FREQUENCY = 0x2001;
constexpr int32_t ZZAL_BITS = 0x2002;
constexpr int32_t ZZAL_CHANNELS = 0x2003;
constexpr int32_t ZZAL_SIZE = 0x2004;
constexpr int32_t ZZAL_DOPPLER_FACTOR = 0xC000;
constexpr int32_t ZZAL_DISTANCE_MODEL = 0xD000;
constexpr int32_t ZZAL_NON_SPATIAL = 0xE000;

// Distance models; 0 is none. The two faded ones are the engine's own.
constexpr int32_t ZZAL_INVERSE_DISTANCE = 0xD001;
constexpr int32_t ZZAL_INVERSE_DISTANCE_CLAMPED = 0xD002;
constexpr int32_t ZZAL_LINEAR_DISTANCE = 0xD003;
constexpr int32_t ZZAL_LINEAR_DISTANCE_CLAMPED = 0xD004;
constexpr int32_t ZZAL_EXPONENT_DISTANCE = 0xD005;
constexpr int32_t ZZAL_EXPONENT_DISTANCE_CLAMPED = 0xD006;
constexpr int32_t ZZAL_INVERSE_DISTANCE_FADED = 0xD007;
constexpr int32_t ZZAL_EXPONENT_DISTANCE_FADED = 0xD008;

// Speaker slots: the panning table's columns.
constexpr int ZZAL_SPEAKER_SLOTS = 9;

struct ZZALBuffer {
    ZZALBuffer* next = nullptr;  // the context's buffer list
    ZZALBuffer* prev = nullptr;
    ZZALBuffer* queueNext = nullptr;  // the one source queue holding the buffer
    ZZALBuffer* queuePrev = nullptr;
    const uint8_t* data = nullptr;  // the caller's memory, not copied
    int32_t size = 0;
    int32_t originalSize = 0;  // as set by the last zzalBufferData, never changed after
    int32_t format = 0;
    int32_t originalFormat = 0;
    int32_t frequency = 0;
    int32_t frameSize = 0;
    int32_t loopStart = 0;
    int32_t loopEnd = 0;  // 0 means the end
    int32_t frames = 0;
    bool ownsData = false;
    uint32_t name = 0;
    std::string label;
};

struct ZZALSource {
    ZZALSource* next = nullptr;  // the context's source list, or its free list
    ZZALSource* prev = nullptr;
    ZZALBuffer* queueHead = nullptr;
    ZZALBuffer* queueTail = nullptr;
    int32_t queued = 0;
    int32_t processed = 0;
    int32_t listenerMask = 1;
    uint32_t name = 0;
    // Written under the context lock; read by the main thread without it.
    std::atomic<int32_t> state{ZZAL_INITIAL};
    bool parametersChanged = false;
    bool firstBlockPending = false;
    bool nonSpatial = false;
    float appliedGains[ZZAL_SPEAKER_SLOTS] = {};
    float appliedFrequencyFactor = 0.0f;
    int64_t playTimeNs = 0;
    int32_t firstBlockFrames = 0;  // frames of the block it started inside; 0 = the whole block
    // Started or moved after the block being played out was mixed: that
    // block's advance must not move it by frames it was never heard at.
    bool missedMixedBlock = false;
    float pitch = 1.0f;
    float appliedGain = 1.0f;
    // Written by the main thread without the lock (zzalSourceGainUnlocked).
    std::atomic<float> gain{1.0f};
    float coneOuterGain = 0.0f;
    float minGain = 0.0f;
    float maxGain = 1.0f;
    float coneInnerAngle = 360.0f;
    float coneOuterAngle = 360.0f;
    float referenceDistance = 1.0f;
    float maxDistance = FLT_MAX;
    float rolloffFactor = 1.0f;
    float position[3] = {};
    float velocity[3] = {};
    float direction[3] = {};
    bool relative = false;
    bool looping = false;
    int32_t distanceModel = ZZAL_INVERSE_DISTANCE_CLAMPED;
    uint32_t offset = 0;    // frame in the current buffer
    uint32_t fraction = 0;  // 14-bit fraction of a frame
    float dopplerFactor = 1.0f;
    ZZALBuffer* currentBuffer = nullptr;
    int32_t sourceType = ZZAL_UNDETERMINED;
    float airAbsorptionFactor = 0.0f;
    float frequencyFactor = 1.0f;  // doppler and pitch factor of the last block
    MixerBus* bus = nullptr;       // null: the main bus
};

struct ALCcontext_struct {
    int32_t error = 0;
    int32_t distanceModel = 0;
    float listenerPosition[3] = {0, 0, 0};
    float listenerVelocity[3] = {0, 0, 0};
    float listenerUp[3] = {0, 1, 0};
    float listenerForward[3] = {0, 0, -1};
    float listenerGain = 1.0f;
    float metersPerUnit = 1.0f;
    float dopplerFactor = 1.0f;
    float dopplerVelocity = 1.0f;
    float speedOfSound = 343.3f;
    // The mask the next play gives its source: set just before the play by
    // the main thread and by the decoder threads, without the lock.
    std::atomic<int32_t> playListenerMask{1};
    AudioMutex lock;
    ZZALSource* sourceHead = nullptr;
    ZZALSource* sourceTail = nullptr;
    ZZALSource* freeSources = nullptr;
    // The listed sources by name (null for a parked or unused name), written
    // under the lock by the thread that makes and deletes sources.
    std::vector<ZZALSource*> sourcesByName;
    uint32_t nextSourceName = 1;
    ZZALBuffer* bufferHead = nullptr;
    ZZALBuffer* bufferTail = nullptr;
    uint32_t nextBufferName = 1;
    ALCdevice_struct* device = nullptr;
    // Between a device block's mix and the advance of its sources; a device
    // thread may upload the block in between, while the main thread plays.
    bool blockMixed = false;
};
