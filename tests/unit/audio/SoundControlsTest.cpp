// Voice controls, emitters, the listener, buffer sounds and play queues
// through the engine's entry points.
#include "EngineLogRecorder.h"
#include "SoundTestEngine.h"
#include "ZZAL/src/AudioAsset.h"
#include "ZZAL/src/AudioEmitter.h"
#include "ZZAL/src/AudioNoise.h"
#include "ZZAL/src/Audio_Assets.h"
#include "ZZAL/src/Audio_Emitters.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/Audio_Queues.h"
#include "ZZAL/src/Audio_VoiceControls.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALResult.h"
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

namespace sound_controls_test {

// Plays sounds and queues on a test engine and checks what the ZZAL_ entry points return, store
// and send to the device. Play gives an instance id, and many setters accept either that id or the
// sound's asset index; results are read back through getters, through source queries and from the
// global voice list. Time advances when a test calls engine.Frame(), so checks made without it
// show what takes effect at once. Members initialise in declaration order: the engine must exist
// before ReadySound registers the sound, and the block stays a member so that its bytes remain
// alive beside it.
class SoundControls : public ::testing::Test {
protected:
    SoundTestEngine engine;
    std::vector<uint8_t> block = WavBlock(48000);  // 1 s
    int32_t sound = ReadySound("one second", block, 1.0f);
};

// The pitch loop sets the asset index and the instance id in turn, because the two are stored
// separately and both must keep the range 0.0039 to 256.
TEST_F(SoundControls, PitchAndGainAreClampedToTheirRanges) {
    int32_t id = Play(PlainRequest(sound));
    struct Case {
        float pitch, stored;
    };
    // Zero, a negative and NaN all land on the lower bound, 1000 lands on 256, and 2 passes
    // through unchanged. NaN needs its own case because it fails ordinary comparisons, so a clamp
    // written with them can let it through.
    const Case pitches[] = {{0.0f, 0.0039f}, {-2.0f, 0.0039f}, {NAN, 0.0039f}, {1000.0f, 256.0f}, {2.0f, 2.0f}};
    for (const Case& c : pitches) {
        for (int32_t index : {sound, id}) {
            float stored = 0;
            ASSERT_EQ(ZZAL_AudioSetPitch(index, c.pitch), 0);
            ASSERT_EQ(ZZAL_AudioGetPitch(index, &stored), 0);
            EXPECT_EQ(stored, c.stored) << c.pitch << " on " << index;
        }
    }
    for (float gain : {-1.0f, NAN}) {
        // Starts at 1 so that a getter which writes nothing cannot pass as a stored gain of 0.
        float stored = 1;
        ZZAL_AudioSetGain(id, 0, gain);
        ZZAL_AudioGetGain(id, &stored);
        EXPECT_EQ(stored, 0.0f) << gain;
    }
    // Two kinds of unknown index are told apart: 77 is taken as an asset index without a sound and
    // gives 5, while 499999 is taken as an instance id without a voice and gives 6.
    EXPECT_EQ(ZZAL_AudioSetPitch(77, 1.0f), 5);
    EXPECT_EQ(ZZAL_AudioSetPitch(499999, 1.0f), 6);
}

// The effective gain multiplies the asset's, the voice's and the emitter's.
TEST_F(SoundControls, SourcesHearTheProductOfAssetVoiceAndEmitterGains) {
    int32_t emitter = -1;
    ZZAL_EmitterCreate(&emitter);
    AudioPlayRequest request = PlainRequest(sound);
    // Kind 2 ties the voice to request.emitter, which brings the emitter's gain into the product.
    request.kind = 2;
    request.emitter = emitter;
    request.gain = 0.5;
    int32_t id = Play(request);
    ASSERT_NE(id, -1);
    // The asset and emitter gains change after the play and no frame runs before the check, so the
    // new values must reach a source that is already playing.
    ZZAL_AudioSetGain(sound, 0, 0.5f);
    ZZAL_EmitterSetGain(emitter, 0.5);
    // 0.5 of the voice, 0.5 of the asset and 0.5 of the emitter multiply to 0.125. These values
    // are exact in binary floating point, which is why plain equality works.
    EXPECT_EQ(SourceGainOfSlot(0), 0.125f);
    // A negative emitter gain is accepted and stored as 0 rather than refused, so the whole
    // product becomes 0.
    ZZAL_EmitterSetGain(emitter, -1.0);
    float gain = 1;
    ZZAL_EmitterGetGain(emitter, &gain);
    EXPECT_EQ(gain, 0.0f);
    EXPECT_EQ(SourceGainOfSlot(0), 0.0f) << "silent at once";
}

TEST_F(SoundControls, AFadingInstanceIsFoundByNoInstanceEntryPoint) {
    int32_t id = Play(PlainRequest(sound));
    // The stop starts a fade. From here the id no longer resolves for the getters and setters
    // below, which answer 6, although the voice still occupies its source.
    ZZAL_AudioStop(id);
    float value = 0;
    double seconds = 0;
    bool flag = true;
    int32_t asset = 0;
    EXPECT_EQ(ZZAL_AudioGetGain(id, &value), 6);
    EXPECT_EQ(ZZAL_AudioSetPitch(id, 2.0f), 6);
    EXPECT_EQ(ZZAL_AudioGetPlaybackPosition(id, &value), 6);
    EXPECT_EQ(ZZAL_AudioSetLoopStart(id, 0.1), 6);
    EXPECT_EQ(ZZAL_AudioGetLoopEnd(id, &seconds), 6);
    EXPECT_EQ(ZZAL_AudioGetAsset(id, &asset), 6);
    // This query answers differently from the others: an instance that has been stopped is a valid
    // question with the answer false, so the code is 0. The flag starts true to prove that it is
    // written.
    EXPECT_EQ(ZZAL_AudioIsPlaying(id, &flag), 0);
    EXPECT_FALSE(flag);
    EXPECT_EQ(SourceStateOfSlot(0), ZZAL_PLAYING) << "its source plays on silently";
}

// Loop points are held inside [0, loop end or duration].
TEST_F(SoundControls, LoopPointsAreClampedByTheOtherPointAndTheDuration) {
    double value = -1;
    ASSERT_EQ(ZZAL_AudioSetLoopStart(sound, 5.0), 0);
    ZZAL_AudioGetLoopStart(sound, &value);
    EXPECT_EQ(value, 1.0) << "with loop end 0 the bound is the duration";
    // The loop end is still 0, so the bound is the 1 s duration and 0.25 is stored as given. It
    // then serves as the lower bound for the loop end set next.
    ZZAL_AudioSetLoopStart(sound, 0.25);
    ZZAL_AudioSetLoopEnd(sound, 0.1);
    ZZAL_AudioGetLoopEnd(sound, &value);
    EXPECT_EQ(value, 0.25) << "a loop end before the start stores the start";
    // The end has to move up before the start: with the end still at 0.25, a start of 0.8 would be
    // cut to 0.25 instead of 0.5.
    ZZAL_AudioSetLoopEnd(sound, 0.5);
    ZZAL_AudioSetLoopStart(sound, 0.8);
    ZZAL_AudioGetLoopStart(sound, &value);
    EXPECT_EQ(value, 0.5) << "a loop start past the end stores the end";

    int32_t id = Play(PlainRequest(sound));
    ZZAL_AudioGetLoopEnd(id, &value);
    EXPECT_EQ(value, 0.5) << "voices copy the asset's points";
    // An end of 0 is stored as 0 even though the copied start is 0.5. Were it raised to the start,
    // the next call would cut 9.0 to 0.5; instead the bound is the duration again and the start
    // becomes 1.0.
    ZZAL_AudioSetLoopEnd(id, 0.0);
    ZZAL_AudioSetLoopStart(id, 9.0);
    ZZAL_AudioGetLoopStart(id, &value);
    EXPECT_EQ(value, 1.0);
    bool loop = true;
    EXPECT_EQ(ZZAL_AudioSetLoop(id, true), 0);
    ZZAL_AudioGetLoop(id, &loop);
    EXPECT_TRUE(loop);
    EXPECT_EQ(ZZAL_AudioSetLoop(sound, true), 6) << "asset indices are not instances";
    EXPECT_EQ(ZZAL_AudioGetLoopEnd(77, &value), 5);
    // A duration of -1 leaves no upper bound to clamp against, so the call fails with 1 rather
    // than storing an unchecked start.
    int32_t noDuration = ReadySound("unknown length", block, -1.0f);
    EXPECT_EQ(ZZAL_AudioSetLoopStart(noDuration, 0.5), 1);
    EXPECT_STREQ(ZZAL_GetLastError(), "Audio asset did not have a valid duration\n");
}

TEST_F(SoundControls, APausedPlainVoiceStillCountsAsPlaying) {
    int32_t id = Play(PlainRequest(sound));
    engine.Frame();
    // Pausing by asset index reaches the voices playing that sound, which the instance query below
    // confirms.
    ZZAL_AudioPause(sound);
    bool playing = false, paused = false;
    ZZAL_AudioIsPlaying(id, &playing);
    ZZAL_AudioIsPaused(id, &paused);
    // Playing and paused are not opposites: code that waits for a sound to end can rely on a
    // paused one still counting as playing.
    EXPECT_TRUE(playing);
    EXPECT_TRUE(paused);
    ZZAL_AudioIsPaused(sound, &paused);
    EXPECT_TRUE(paused);
    // Resuming everything also lifts a pause that was made through the asset, and the device
    // source is running again without another frame.
    ZZAL_EngineResumeAll();
    ZZAL_AudioIsPaused(id, &paused);
    EXPECT_FALSE(paused);
    EXPECT_EQ(SourceStateOfSlot(0), ZZAL_PLAYING);
    EXPECT_EQ(ZZAL_AudioIsPaused(499999, &paused), 6);
}

TEST_F(SoundControls, PositionsSeekVoicesAndSetTheStartOfLaterOnes) {
    // The position must lie strictly below the duration, so exactly 1.0 on a 1 s sound is already
    // refused with 7.
    EXPECT_EQ(ZZAL_AudioSetPlaybackPosition(sound, 1.0f), 7) << "not below the duration";
    EXPECT_STREQ(ZZAL_GetLastError(), "Audio playback position cannot be greater than its duration\n");
    // 200000 is treated as a queue index, and seeking is refused for queues with their own
    // message, even to position 0.
    EXPECT_EQ(ZZAL_AudioSetPlaybackPosition(200000, 0.0f), 5);
    EXPECT_STREQ(ZZAL_GetLastError(), "Audio queues do not support seek operations\n");
    // On an asset there is nothing to seek, so the value is kept as the start position for voices
    // played afterwards.
    ASSERT_EQ(ZZAL_AudioSetPlaybackPosition(sound, 0.5f), 0);
    float position = -1;
    ZZAL_AudioGetPlaybackPosition(sound, &position);
    EXPECT_EQ(position, 0.5f);
    // The core reports a source's offset in whole seconds; its frame shows the seek.
    int32_t id = Play(PlainRequest(sound));
    int32_t frame = -1;
    // The offset is read in frames because it shows fractions of a second: 0.5 s at 48000 Hz is
    // frame 24000, and the later seek to 0.25 s is frame 12000.
    zzalGetSourcei(g_AudioSourceNames[0], ZZAL_SAMPLE_OFFSET, &frame);
    EXPECT_EQ(frame, 24000) << "a new voice starts at the asset's start position";
    ZZAL_AudioSetPlaybackPosition(id, 0.25f);
    zzalGetSourcei(g_AudioSourceNames[0], ZZAL_SAMPLE_OFFSET, &frame);
    EXPECT_EQ(frame, 12000);
    EXPECT_EQ(ZZAL_AudioGetPlaybackPosition(id, &position), 0);
    // The voice stands at 0.25 s, which in whole seconds is 0, so this 0 does not mean that the
    // seek failed.
    EXPECT_EQ(position, 0.0f);
}

TEST_F(SoundControls, EmittersAreReusedWithDefaultsAndUnknownOnesGive5) {
    int32_t first = -1, second = -1, again = -1;
    ZZAL_EmitterCreate(&first);
    ZZAL_EmitterCreate(&second);
    // The first emitter gets a gain, position and mask away from their defaults, so that anything
    // left over after reuse would show.
    ZZAL_EmitterSetGain(first, 0.5);
    ZZAL_EmitterSetPosition(first, 1, 2, 3);
    ZZAL_EmitterSetListenerMask(first, 6);
    ASSERT_EQ(ZZAL_EmitterFree(first), 0);
    bool exists = true;
    ZZAL_EmitterExists(first, &exists);
    EXPECT_FALSE(exists);
    ZZAL_EmitterCreate(&again);
    // The second emitter is still in use, so the new one must take the freed index rather than the
    // next one up.
    EXPECT_EQ(again, first);
    float gain = 0, position[3] = {9, 9, 9};
    int32_t mask = 0;
    ZZAL_EmitterGetGain(again, &gain);
    ZZAL_EmitterGetPosition(again, position);
    ZZAL_EmitterGetListenerMask(again, &mask);
    EXPECT_EQ(gain, 1.0f);
    // The array was filled with 9s, so a getter that wrote nothing would sum to 27 rather than 0.
    EXPECT_EQ(position[0] + position[1] + position[2], 0.0f);
    EXPECT_EQ(mask, 1);
    EXPECT_EQ(g_AudioEmitters[static_cast<size_t>(again)]->bus, g_AudioMixer->MainBus());
    // The recorder starts here so that its text holds just what the calls below log.
    EngineLogRecorder log;
    EXPECT_EQ(ZZAL_EmitterSetGain(-1, 1.0), 5);
    EXPECT_EQ(log.Text(), "") << "-1 is silently nothing";
    EXPECT_EQ(ZZAL_EmitterSetGain(12, 1.0), 5);
    EXPECT_STREQ(ZZAL_GetLastError(), "Index did not map to an existing audio emitter\n");
    EXPECT_EQ(log.LevelOf("Warning: Invalid audio emitter index (12)\n"), 3);
}

// Freeing an emitter fades its voices out like a stop of their instances.
TEST_F(SoundControls, FreeingAnEmitterStopsItsVoicesWithAFade) {
    int32_t emitter = -1;
    ZZAL_EmitterCreate(&emitter);
    AudioPlayRequest request = PlainRequest(sound);
    request.kind = 2;
    request.emitter = emitter;
    int32_t id = Play(request);
    ZZAL_EmitterFree(emitter);
    // One frame is enough for the fade to finish and the event to be queued.
    engine.Frame();
    // The event reads instance id, asset index, then 1 for stopped; the fixture's sound is asset
    // 0. A sound that plays out ends with 0 in the last place.
    EXPECT_EQ(engine.PopEvents(), std::vector<std::string>{std::to_string(id) + " 0 1"});
}

TEST_F(SoundControls, TheListenerAndTheFalloffModels) {
    float data[12] = {};
    EXPECT_EQ(ZZAL_ListenerSetPosition(1, 0, 0, 0), 5);
    EXPECT_STREQ(ZZAL_GetLastError(), "Index did not map to an existing audio listener\n");
    ASSERT_EQ(ZZAL_ListenerGetData(0, data), 0);
    // The twelve floats are position, velocity and orientation. The last six default to facing
    // along positive z, with y as up.
    EXPECT_EQ(std::vector<float>(data + 6, data + 12), (std::vector<float>{0, 0, 1, 0, 1, 0}));
    EXPECT_EQ(ZZAL_EngineSetMasterGain(0, -3.0f), 0);
    float master = 1;
    ZZAL_EngineGetMasterGain(0, &master);
    EXPECT_EQ(master, 0.0f);

    ASSERT_EQ(ZZAL_EngineSetFalloffModel(3), 0);
    EXPECT_EQ(ZZAL_EngineSetFalloffModel(9), 7);
    EXPECT_STREQ(ZZAL_GetLastError(), "Value does not map to an audio falloff model\n");
    AudioPlayRequest request = PlainRequest(sound);
    // Kind 1 gives the play a position of its own, so its source uses a distance model that can be
    // read back.
    request.kind = 1;
    Play(request);
    int32_t model = 0;
    zzalGetSourcei(g_AudioSourceNames[0], ZZAL_DISTANCE_MODEL, &model);
    EXPECT_EQ(model, ZZAL_LINEAR_DISTANCE) << "model 3 stayed";
    // The model is copied to the source when the voice starts. Model 0 is accepted here, but the
    // voice already playing stays linear.
    ZZAL_EngineSetFalloffModel(0);
    zzalGetSourcei(g_AudioSourceNames[0], ZZAL_DISTANCE_MODEL, &model);
    EXPECT_EQ(model, ZZAL_LINEAR_DISTANCE) << "a playing voice keeps its model";
}

// A plain TEST without the fixture, so no engine is alive. Index 1 gives 2 here and 5 when a
// listener exists, which means that the missing listener is noticed before the index is looked at.
TEST(SoundListenerGone, ListenerCallsWithoutAListenerGive2) {
    float data[12];
    EXPECT_EQ(ZZAL_ListenerGetData(1, data), 2);
    EXPECT_STREQ(ZZAL_GetLastError(), "Audio listener has not been initialised\n");
    EXPECT_EQ(ZZAL_EngineSetMasterGain(0, 1.0f), 2);
}

// 16-bit stereo: 4 bytes a frame.
TEST_F(SoundControls, BufferSoundsCopyTheirBytesAndKnowTheirDuration) {
    // 44100 frames of two samples are 88200 samples or 176400 bytes; at 4 bytes a frame and 44100
    // frames a second that is exactly 1 s.
    std::vector<int16_t> pcm(44100 * 2, 16000);
    int32_t index = -1;
    ASSERT_EQ(ZZAL_BufferSoundCreate(reinterpret_cast<const uint8_t*>(pcm.data()), 7, 0, 44100, 0,
                                     static_cast<int32_t>(pcm.size() * 2), 1, &index),
              0);
    float length = 0;
    ZZAL_AudioGetLength(index, &length);
    EXPECT_EQ(length, 1.0f);
    // The samples are zeroed before the vector is dropped, so a sound that still read the caller's
    // memory would not play the expected level. A sample of 16000 is about 0.49 of full scale,
    // well above the 0.1 checked below.
    std::fill(pcm.begin(), pcm.end(), 0);
    pcm = {};  // the script's buffer is gone or resized
    ASSERT_NE(Play(PlainRequest(index)), -1);
    engine.Frame();
    EXPECT_GT(std::fabs(engine.LastBlock()[400]), 0.1f) << "the sound plays its own copy";
    int32_t bufferId = 0;
    // Freeing hands back the buffer id given at creation, 7, so the caller learns which buffer the
    // sound belonged to. A second free finds no sound and gives 5.
    EXPECT_EQ(ZZAL_BufferSoundFree(index, &bufferId), 0);
    EXPECT_EQ(bufferId, 7);
    EXPECT_EQ(ZZAL_BufferSoundFree(index, &bufferId), 5);

    std::vector<uint8_t> odd(7, 0);
    // Seven bytes are not a whole number of 16-bit samples, so the data cannot be buffered.
    EXPECT_EQ(ZZAL_BufferSoundCreate(odd.data(), 1, 0, 44100, 0, 7, 0, &index), 1);
    EXPECT_STREQ(ZZAL_GetLastError(), "Failed to buffer the given data\n");
    EXPECT_EQ(ZZAL_BufferSoundCreate(nullptr, 1, 0, 44100, 0, 8, 0, &index), 1);
    EXPECT_EQ(ZZAL_BufferSoundCreate(odd.data(), 1, 1, 0, 0, 4, 0, &index), 1) << "no sample rate";
    int32_t count = -1;
    ZZAL_AudioGetNumAssets(&count);
    EXPECT_EQ(count, 1) << "failed creations leave no record";
}

// Buffers played during ticks are reported one by one in order; freeing
// the queue reports the rest as shut down.
TEST_F(SoundControls, PlayQueuesReportEachBufferOnce) {
    int32_t queue = -1;
    ASSERT_EQ(ZZAL_QueueCreate(0, 48000, 0, true, &queue), 0);
    // 800 mono samples at 48000 Hz last 1/60 s and take 1600 bytes, so one frame of the engine
    // uses up one buffer.
    std::vector<int16_t> pcm(800, 12000);  // one tick each
    auto bytes = reinterpret_cast<const uint8_t*>(pcm.data());
    int32_t ids[5] = {};
    // The same bytes are queued five times under ids 10 to 14; the ids are what tell the later
    // events apart.
    for (int32_t i = 0; i < 5; ++i) ASSERT_EQ(ZZAL_QueueBuffer(queue, bytes, 10 + i, 0, 1600, &ids[i]), 0);
    EXPECT_EQ(ids[4], ids[0]) << "one voice for the queue";
    int32_t queued = 0;
    ZZAL_QueueGetNumBuffers(queue, &queued);
    EXPECT_EQ(queued, 5);
    int32_t played = Play(PlainRequest(queue));
    ASSERT_NE(played, -1);
    EXPECT_EQ(g_AudioVoices[0]->instanceId, played) << "the play starts the queue's own voice";
    EXPECT_EQ(g_AudioVoices.size(), 1u);
    {
        EngineLogRecorder log;
        EXPECT_EQ(Play(PlainRequest(queue)), -1);
        EXPECT_EQ(log.LevelOf("Warning: Can only play one instance of each audio queue.\n"), 3);
    }
    engine.Frame();
    engine.Frame();
    int32_t count = 0;
    ZZAL_QueueGetNumEvents(&count);
    // Ask for the count first and size the array from it, since ZZAL_QueueGetEvents receives no
    // length. Fetching also empties the list: the count after the free is 3, not 5.
    std::vector<AudioQueueEvent> events(static_cast<size_t>(count));
    ZZAL_QueueGetEvents(events.data());
    ASSERT_EQ(count, 2);
    EXPECT_EQ(events[0].bufferId, 10);
    EXPECT_EQ(events[1].bufferId, 11);
    EXPECT_EQ(events[1].queueIndex, queue);
    EXPECT_EQ(events[1].shutdown, 0);
    // Two of the five buffers were played, so 12, 13 and 14 are still waiting and come back in
    // order with the shutdown mark.
    ASSERT_EQ(ZZAL_QueueFree(queue), 0);
    ZZAL_QueueGetNumEvents(&count);
    events.resize(static_cast<size_t>(count));
    ZZAL_QueueGetEvents(events.data());
    ASSERT_EQ(count, 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(events[static_cast<size_t>(i)].bufferId, 12 + i);
        EXPECT_EQ(events[static_cast<size_t>(i)].shutdown, 1);
    }
    int32_t assets = -1;
    ZZAL_AudioGetNumAssets(&assets);
    EXPECT_EQ(assets, 1) << "the buffer sounds and the queue are gone";
    EXPECT_EQ(engine.PopEvents(), std::vector<std::string>{}) << "queues report through their own events";
    EXPECT_EQ(ZZAL_QueueFree(queue), 5);
    EXPECT_STREQ(ZZAL_GetLastError(), "Index did not map to an existing audio queue\n");
}

// A queue whose voice was given up does not feed a voice that another
// sound has taken since: it reserves a new one.
TEST_F(SoundControls, AQueueNeverFeedsAVoiceThatAnotherSoundTook) {
    int32_t queue = -1, id = -1;
    ZZAL_QueueCreate(0, 48000, 0, false, &queue);
    std::vector<int16_t> pcm(800, 12000);
    auto bytes = reinterpret_cast<const uint8_t*>(pcm.data());
    ZZAL_QueueBuffer(queue, bytes, 1, 0, 1600, &id);
    Play(PlainRequest(queue));
    // The single buffer lasts one frame; the frames after it let the queue run dry and give up its
    // voice. The assertion below makes sure that record 0 is free before another sound takes it.
    for (int i = 0; i < 3; ++i) engine.Frame();
    ASSERT_FALSE(g_AudioVoices[0]->active);
    int32_t other = Play(PlainRequest(sound));
    ASSERT_EQ(g_AudioVoices[0]->instanceId, other);
    int32_t second = -1;
    ASSERT_EQ(ZZAL_QueueBuffer(queue, bytes, 2, 0, 1600, &second), 0);
    // The queue still remembers its old voice, so comparing ids shows that it noticed the new
    // owner. Its new voice is a second record, at index 1.
    EXPECT_NE(second, other);
    EXPECT_EQ(g_AudioVoices[1]->instanceId, second);
}

// A voice count change frees the queue's voice: the next buffer reserves a
// new one rather than feeding the freed record.
TEST_F(SoundControls, AQueueOutlivesAVoiceCountChange) {
    int32_t queue = -1, id = -1;
    ZZAL_QueueCreate(0, 48000, 0, true, &queue);
    std::vector<int16_t> pcm(800, 12000);
    auto bytes = reinterpret_cast<const uint8_t*>(pcm.data());
    ASSERT_EQ(ZZAL_QueueBuffer(queue, bytes, 1, 0, 1600, &id), 0);
    // Changing the count discards the existing voices, and with them the buffer that was queued on
    // the first one.
    ASSERT_EQ(ZZAL_EngineSetNumVoices(8), 0);
    int32_t again = -1;
    ASSERT_EQ(ZZAL_QueueBuffer(queue, bytes, 2, 0, 1600, &again), 0);
    EXPECT_NE(again, id);
    ASSERT_EQ(g_AudioVoices.size(), 1u);
    int32_t queued = -1;
    ZZAL_QueueGetNumBuffers(queue, &queued);
    // Just the second buffer counts, since the first went with its voice.
    EXPECT_EQ(queued, 1);
}

// The emitter counts: the highest index with a record, the records, the active ones.
TEST_F(SoundControls, EmitterStatsCountRecordsAndActiveOnes) {
    int32_t last = 0, count = 0, active = 0, index = -1;
    ASSERT_EQ(ZZAL_EmitterGetStats(&last, &count, &active), 0);
    EXPECT_EQ(std::vector<int32_t>({last, count, active}), std::vector<int32_t>({-1, 0, 0}));
    for (int i = 0; i < 3; ++i) ZZAL_EmitterCreate(&index);
    // A freed emitter keeps its record for reuse, so the highest index stays 2 and the record
    // count 3, while the active count drops to 2.
    ZZAL_EmitterFree(1);
    ZZAL_EmitterGetStats(&last, &count, &active);
    EXPECT_EQ(std::vector<int32_t>({last, count, active}), std::vector<int32_t>({2, 3, 2}));
    // All three outputs are required: one null pointer gives 3.
    EXPECT_EQ(ZZAL_EmitterGetStats(&last, nullptr, &active), 3);
}

}  // namespace sound_controls_test
