// Numbers that are not finite at the engine's entry points: each is refused
// with its message (the stored value kept) or replaced as the entry point's
// rule says, and a voice that meets one still plays out, sends the device
// only numbers and ends with its event.
#include "EngineLogRecorder.h"
#include "SoundTestEngine.h"
#include "ZZAL/src/AudioEmitter.h"
#include "ZZAL/src/AudioNoise.h"
#include "ZZAL/src/Audio_Emitters.h"
#include "ZZAL/src/Audio_Groups.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/Audio_VoiceControls.h"
#include "ZZAL/src/Audio_Voices.h"
#include "ZZAL/src/ZZALResult.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sound_non_finite_numbers_test {

// Runs tables of broken numbers through setters, play requests and voices that are already
// playing. Each table row carries small callbacks that make the call or read the result, and one
// loop applies the same checks to every row. Setters are judged by return code, message and stored
// value, plays by their log line and source gain, and playing voices by finite samples and an end
// event that comes on time. The short sound keeps such runs to a few frames; the last test leaves
// numbers aside and fills the voice list to its limit.
constexpr int kQuarterFrames = 12000;  // 0.25 s at 48 kHz: 15 frames of 1/60 s

// The order of the members matters: the sound needs the engine and the block, and the emitter is
// created through the engine as well.
class SoundNonFiniteNumbers : public ::testing::Test {
protected:
    SoundTestEngine engine;
    std::vector<uint8_t> block = WavBlock(kQuarterFrames);
    int32_t sound = ReadySound("quarter", block, 0.25f);
    int32_t emitter = CreatedEmitter();

    // Static because it runs while the fixture's members are still being initialised and needs
    // none of them. A failed creation leaves -1.
    static int32_t CreatedEmitter() {
        int32_t index = -1;
        ZZAL_EmitterCreate(&index);
        return index;
    }
    // Reads one of the listener's twelve floats: 0 to 2 are the position, 3 to 5 the velocity and
    // 6 to 11 the orientation.
    float ListenerData(int at) {
        float data[12] = {};
        ZZAL_ListenerGetData(0, data);
        return data[at];
    }
    float EmitterPosition(int at) {
        float out[3] = {};
        ZZAL_EmitterGetPosition(emitter, out);
        return out[at];
    }
    float EmitterVelocity(int at) {
        float out[3] = {};
        ZZAL_EmitterGetVelocity(emitter, out);
        return out[at];
    }
    template <typename Getter>
    static float Read(Getter get) {
        // No case expects -7, so a getter that fails without writing shows up as a mismatch.
        float out = -7.0f;
        get(&out);
        return out;
    }

    // Frames until the instance's event (at most `limit`); every sample of
    // every block must be a number. The frames taken, or -1 without it.
    int FramesUntilEnd(int32_t id, int limit, bool& allFinite) {
        // Reset here because the loop can only turn it false; one bad sample in any block keeps it
        // false to the end.
        allFinite = true;
        for (int frame = 1; frame <= limit; ++frame) {
            engine.Frame();
            for (float sample : engine.LastBlock()) allFinite = allFinite && std::isfinite(sample);
            std::vector<std::string> events = engine.PopEvents();
            // The first frame with events decides. It must hold exactly one, this instance's
            // natural end with a final 0; an extra event, another id or a stop gives -1.
            if (!events.empty())
                return events == std::vector<std::string>{std::to_string(id) + " " + std::to_string(sound) + " 0"}
                           ? frame
                           : -1;
        }
        return -1;
    }
};

// Each entry point with the numbers it refuses (7, its message, the value
// kept) and those its rule replaces (0, the value stored). Every call starts
// from a stored 0.5.
TEST_F(SoundNonFiniteNumbers, EntryPointsRefuseOrReplaceNumbersThatAreNotFinite) {
    // No frame runs in this test, so the short sound cannot end and the id stays valid for all the
    // rows that use it.
    int32_t id = Play(PlainRequest(sound));
    ASSERT_NE(id, -1);
    // The setter takes a double so that one table can serve entry points of both widths. The
    // stored callback reads back the same component that the setter changed; for the orientation
    // that is the fifth of six values, at 6 + 4 = 10.
    struct Entry {
        const char* name;
        std::function<int32_t(double)> set;
        std::function<float()> stored;
        std::vector<double> refused;
        const char* message;
        std::vector<std::pair<double, float>> replaced;
    };
    // 1e300 is a finite double but far above the float maximum of about 3.4e38, so it has to be
    // caught before it is stored as a float. Rows whose setter takes a float leave it out, because
    // casting an out-of-range double to float is undefined in C++.
    const std::vector<double> kEveryBadNumber = {NAN, INFINITY, -INFINITY, 1e300, -1e300};
    const Entry kEntries[] = {
        {"listener position", [](double v) { return ZZAL_ListenerSetPosition(0, 1, v, 2); },
         [this] { return ListenerData(1); }, kEveryBadNumber, "Audio listener position must be finite\n", {}},
        {"listener velocity", [](double v) { return ZZAL_ListenerSetVelocity(0, v, 0, 0); },
         [this] { return ListenerData(3); }, kEveryBadNumber, "Audio listener velocity must be finite\n", {}},
        {"listener orientation", [](double v) { return ZZAL_ListenerSetOrientation(0, 0, 0, 1, 0, v, 0); },
         [this] { return ListenerData(10); }, kEveryBadNumber, "Audio listener orientation must be finite\n", {}},
        {"emitter position", [this](double v) { return ZZAL_EmitterSetPosition(emitter, 0, 0, v); },
         [this] { return EmitterPosition(2); }, kEveryBadNumber, "Audio emitter position must be finite\n", {}},
        {"emitter velocity", [this](double v) { return ZZAL_EmitterSetVelocity(emitter, v, 0, 0); },
         [this] { return EmitterVelocity(0); }, kEveryBadNumber, "Audio emitter velocity must be finite\n", {}},
        {"emitter falloff", [this](double v) { return ZZAL_EmitterSetFalloff(emitter, 1, v, 1); },
         [this] { return Audio_FindEmitter(emitter)->falloffMaximum; }, kEveryBadNumber,
         "Audio emitter falloff must be finite\n", {}},
        // Gains below 0 are 0, NaN too; only a gain without bound is refused.
        {"emitter gain", [this](double v) { return ZZAL_EmitterSetGain(emitter, v); },
         [this] { return Read([this](float* out) { return ZZAL_EmitterGetGain(emitter, out); }); },
         {INFINITY, 1e300}, "Audio emitter gain must be finite\n", {{NAN, 0.0f}, {-INFINITY, 0.0f}, {-1e300, 0.0f}}},
        // Below 0 is 0; NaN would leave the voices at the core's lowest pitch.
        {"emitter pitch", [this](double v) { return ZZAL_EmitterSetPitch(emitter, v); },
         [this] { return Read([this](float* out) { return ZZAL_EmitterGetPitch(emitter, out); }); },
         {NAN, INFINITY, 1e300}, "Audio emitter pitch must be finite\n", {{-INFINITY, 0.0f}}},
        {"master gain", [](double v) { return ZZAL_EngineSetMasterGain(0, static_cast<float>(v)); },
         [] { return Read([](float* out) { return ZZAL_EngineGetMasterGain(0, out); }); }, {INFINITY},
         "Audio master gain must be finite\n", {{NAN, 0.0f}, {-INFINITY, 0.0f}}},
        {"instance gain", [id](double v) { return ZZAL_AudioSetGain(id, 0, static_cast<float>(v)); },
         [id] { return Read([id](float* out) { return ZZAL_AudioGetGain(id, out); }); }, {INFINITY},
         "Audio gain must be finite\n", {{NAN, 0.0f}, {-INFINITY, 0.0f}}},
        {"sound gain", [this](double v) { return ZZAL_AudioSetGain(sound, 0, static_cast<float>(v)); },
         [this] { return Read([this](float* out) { return ZZAL_AudioGetGain(sound, out); }); }, {INFINITY},
         "Audio gain must be finite\n", {{NAN, 0.0f}, {-INFINITY, 0.0f}}},
        {"group gain", [](double v) { return ZZAL_GroupSetGain(0, 0, static_cast<float>(v)); },
         [] { return Read([](float* out) { return ZZAL_GroupGetGain(0, out); }); }, {INFINITY},
         "Audio group gain must be finite\n", {{NAN, 0.0f}, {-INFINITY, 0.0f}}},
        // The pitch range takes every number: below 0.0039 and NaN are 0.0039.
        {"instance pitch", [id](double v) { return ZZAL_AudioSetPitch(id, static_cast<float>(v)); },
         [id] { return Read([id](float* out) { return ZZAL_AudioGetPitch(id, out); }); }, {}, "",
         {{NAN, 0.0039f}, {INFINITY, 256.0f}, {-INFINITY, 0.0039f}}},
    };
    for (const Entry& entry : kEntries) {
        for (double bad : entry.refused) {
            // Stores 0.5 afresh before every bad number, so that the value found afterwards is due
            // to this call alone. It is an assertion because the checks below mean nothing if the
            // reset fails.
            ASSERT_EQ(entry.set(0.5), 0) << entry.name;
            EXPECT_EQ(entry.set(bad), ZZAL_OUT_OF_RANGE) << entry.name << " " << bad;
            EXPECT_STREQ(ZZAL_GetLastError(), entry.message) << entry.name << " " << bad;
            // A refused call must leave no trace, not even a clamped value.
            EXPECT_EQ(entry.stored(), 0.5f) << entry.name << " " << bad << ": the value before is kept";
        }
        for (const auto& [bad, stored] : entry.replaced) {
            // 0.5 differs from every replacement in the table (0, 0.0039 and 256), so a setter
            // that returned 0 but stored nothing would be caught.
            ASSERT_EQ(entry.set(0.5), 0) << entry.name;
            EXPECT_EQ(entry.set(bad), 0) << entry.name << " " << bad;
            EXPECT_EQ(entry.stored(), stored) << entry.name << " " << bad;
        }
    }
}

// A play request: a NaN gain is silence and a NaN pitch the plain pitch, each
// said in one warning; infinities and positions that are not finite refuse
// the play with one error line. Played voices end with their event.
TEST_F(SoundNonFiniteNumbers, PlayRequestsReplaceNaNAndRefuseInfinities) {
    // An empty line means that nothing may be logged. The source gain is looked at for played rows
    // only, so refused rows just hold 0.
    struct Case {
        const char* name;
        std::function<void(AudioPlayRequest&)> change;
        const char* line;  // %d: the sound
        bool played;
        float sourceGain;
    };
    const Case kCases[] = {
        {"NaN gain", [](AudioPlayRequest& r) { r.gain = NAN; },
         "Warning: Sound %d is played with gain 0: its gain is not a number\n", true, 0.0f},
        {"NaN pitch", [](AudioPlayRequest& r) { r.pitch = NAN; },
         "Warning: Sound %d is played with pitch 1: its pitch is not a number\n", true, 1.0f},
        {"infinite gain", [](AudioPlayRequest& r) { r.gain = INFINITY; },
         "Error: Sound %d not played: its gain is not finite\n", false, 0},
        {"gain past the float range", [](AudioPlayRequest& r) { r.gain = 1e300; },
         "Error: Sound %d not played: its gain is not finite\n", false, 0},
        {"minus infinite gain", [](AudioPlayRequest& r) { r.gain = -INFINITY; },
         "Error: Sound %d not played: its gain is not finite\n", false, 0},
        {"infinite pitch", [](AudioPlayRequest& r) { r.pitch = INFINITY; },
         "Error: Sound %d not played: its pitch is not finite\n", false, 0},
        {"NaN position", [](AudioPlayRequest& r) { r.kind = 1, r.y = NAN; },
         "Error: Sound %d not played: its position is not finite\n", false, 0},
        {"infinite falloff", [](AudioPlayRequest& r) { r.kind = 1, r.falloffMax = INFINITY; },
         "Error: Sound %d not played: its falloff is not finite\n", false, 0},
        {"NaN position of a plain play, which has none", [](AudioPlayRequest& r) { r.x = NAN; }, "", true, 1.0f},
    };
    for (const Case& c : kCases) {
        AudioPlayRequest request = PlainRequest(sound);
        c.change(request);
        // A new recorder for each row, started after the request is built, so the whole text can
        // be compared and any additional line fails the row.
        EngineLogRecorder log;
        int32_t id = Play(request);
        char line[200];
        // The plain-play row has an empty format; the surplus argument is ignored and the expected
        // text stays empty.
        std::snprintf(line, sizeof line, c.line, sound);
        EXPECT_EQ(log.Text(), line) << c.name;
        EXPECT_EQ(id != -1, c.played) << c.name;
        if (!c.played) continue;
        // The slot is taken from the voice rather than assumed to be 0, since earlier rows have
        // already played through this record.
        EXPECT_EQ(SourceGainOfSlot(g_AudioVoices[0]->sourceSlot), c.sourceGain) << c.name;
        bool allFinite = false;
        // A normal end takes about 16 frames, so 30 leaves room without hiding a voice that hangs.
        // Running to the end also frees the voice for the next row.
        EXPECT_NE(FramesUntilEnd(id, 30, allFinite), -1) << c.name;
        EXPECT_TRUE(allFinite) << c.name;
        EXPECT_EQ(log.Text(), line) << c.name << ": said once, not per tick";
    }
}

// A voice on an emitter meets a broken number while it plays, at the entry
// points or beyond them (finite numbers whose sums overflow): it still
// plays out in its own time (15 frames, and the tick that sees the end),
// the device gets only numbers, and the event comes.
TEST(SoundNonFiniteVoices, AVoiceThatMeetsABrokenNumberStillEndsWithItsEvent) {
    struct Case {
        const char* name;
        std::function<void(int32_t emitter, int32_t id, int32_t sound)> meet;
    };
    // In the first twelve rows the setter itself receives NaN or infinity. The last three pass
    // finite numbers that the setters may accept, so the trouble arises later, in the arithmetic
    // done while the voice plays.
    const Case kCases[] = {
        {"NaN listener position", [](int32_t, int32_t, int32_t) { ZZAL_ListenerSetPosition(0, NAN, 0, 0); }},
        {"infinite listener velocity", [](int32_t, int32_t, int32_t) { ZZAL_ListenerSetVelocity(0, 0, 0, INFINITY); }},
        {"NaN listener orientation",
         [](int32_t, int32_t, int32_t) { ZZAL_ListenerSetOrientation(0, NAN, 0, 1, 0, 1, 0); }},
        {"NaN emitter position", [](int32_t e, int32_t, int32_t) { ZZAL_EmitterSetPosition(e, NAN, 0, 0); }},
        {"NaN emitter velocity", [](int32_t e, int32_t, int32_t) { ZZAL_EmitterSetVelocity(e, NAN, 0, 0); }},
        {"NaN emitter pitch", [](int32_t e, int32_t, int32_t) { ZZAL_EmitterSetPitch(e, NAN); }},
        {"infinite emitter falloff", [](int32_t e, int32_t, int32_t) { ZZAL_EmitterSetFalloff(e, INFINITY, 1, 1); }},
        {"infinite instance gain", [](int32_t, int32_t id, int32_t) { ZZAL_AudioSetGain(id, 0, INFINITY); }},
        {"infinite instance gain fade", [](int32_t, int32_t id, int32_t) { ZZAL_AudioSetGain(id, 50, INFINITY); }},
        {"infinite emitter gain", [](int32_t e, int32_t, int32_t) { ZZAL_EmitterSetGain(e, INFINITY); }},
        {"infinite master gain", [](int32_t, int32_t, int32_t) { ZZAL_EngineSetMasterGain(0, INFINITY); }},
        {"infinite group gain", [](int32_t, int32_t, int32_t) { ZZAL_GroupSetGain(0, 0, INFINITY); }},
        {"emitter and listener whose distance overflows",
         [](int32_t e, int32_t, int32_t) {
             // Both values fit in a float, but the difference between them is 6e38, which is past
             // the float maximum and becomes infinity.
             ZZAL_EmitterSetPosition(e, 3e38, 0, 0);
             ZZAL_ListenerSetPosition(0, -3e38, 0, 0);
         }},
        {"sound and instance gains whose product overflows",
         [](int32_t, int32_t id, int32_t sound) {
             // Each gain is a valid float, yet their product is 1e60 and overflows when the source
             // gain is computed.
             ZZAL_AudioSetGain(sound, 0, 1e30f);
             ZZAL_AudioSetGain(id, 0, 1e30f);
         }},
        {"emitter moving near the float range",
         [](int32_t e, int32_t, int32_t) { ZZAL_EmitterSetVelocity(e, 3e38, -3e38, 3e38); }},
    };
    for (const Case& c : kCases) {
        // A new engine for every row, because listener, master and group values are global and
        // would otherwise carry over into the next row.
        SoundTestEngine engine;
        std::vector<uint8_t> block = WavBlock(kQuarterFrames);
        int32_t sound = ReadySound("quarter", block, 0.25f);
        int32_t emitter = -1;
        ASSERT_EQ(ZZAL_EmitterCreate(&emitter), 0);
        // Away from the origin, at distance 5 (from 3 and 4), so that distance and direction are
        // meaningful before the broken number arrives.
        ZZAL_EmitterSetPosition(emitter, 3, 0, -4);
        AudioPlayRequest request = PlainRequest(sound);
        request.kind = 2;
        request.emitter = emitter;
        int32_t id = Play(request);
        ASSERT_NE(id, -1) << c.name;
        // The voice plays one frame with good numbers first, so the change meets a running voice
        // and not one about to start.
        engine.Frame();
        c.meet(emitter, id, sound);
        bool allFinite = true;
        int frames = 0;
        std::vector<std::string> events;
        // The limit of 60 ends the loop if the event does not come; the events are then empty and
        // the comparison below fails instead of the test hanging.
        while (events.empty() && frames < 60) {
            engine.Frame();
            ++frames;
            for (float sample : engine.LastBlock()) allFinite = allFinite && std::isfinite(sample);
            events = engine.PopEvents();
        }
        EXPECT_EQ(events, std::vector<std::string>{std::to_string(id) + " " + std::to_string(sound) + " 0"}) << c.name;
        // Adds the frame run before the change: 15 frames of sound and one that notices the end
        // make 16. Had the pitch fallen to 0.0039, the 0.25 s would last about 64 s, or some 3800
        // frames.
        EXPECT_LE(frames + 1, 16) << c.name << ": the voice moved on at its pitch";
        EXPECT_TRUE(allFinite) << c.name;
    }
}

// However many voices a game asks for, the count stays at the limit of
// 1024, said in a warning; the voices up to it all play.
TEST_F(SoundNonFiniteNumbers, TheVoiceCountStaysAtItsLimit) {
    EngineLogRecorder log;
    // The largest int32_t, so adding anything to the request before it is limited would overflow.
    ASSERT_EQ(ZZAL_EngineSetNumVoices(2147483647), 0);
    EXPECT_EQ(log.Text(),
              "Warning: Audio channel count 2147483647 is above the limit of 1024; 1024 channels are used\n"
              "Audio setting channel count to 1024\n");
    EXPECT_EQ(g_AudioConfig.sourceCount, 1024);
    EXPECT_EQ(g_AudioConfig.voiceLimit, 1024);
    std::vector<uint8_t> longBlock = WavBlock(48000);
    int32_t longSound = ReadySound("long", longBlock, 1.0f);
    // The second argument of PlainRequest is the priority. No frame runs during the loop, so no
    // voice finishes and all 1024 are held at once.
    for (int i = 0; i < 1024; ++i) ASSERT_NE(Play(PlainRequest(longSound, 1.0)), -1) << i;
    EXPECT_EQ(Play(PlainRequest(longSound, 1.0)), -1) << "a full set at the same priority";
    EXPECT_NE(Play(PlainRequest(longSound, 2.0)), -1) << "a higher priority steals";
    // The stealing play took over an existing record, so the list did not grow past the limit.
    EXPECT_EQ(g_AudioVoices.size(), 1024u);
}

}  // namespace sound_non_finite_numbers_test
