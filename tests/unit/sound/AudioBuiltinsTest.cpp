// The audio built-ins as a script calls them, on an engine with its silent
// device: what a play request gets from the arguments, the quiet forms,
// the count messages, and what every built-in gives with -noaudio.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Files/Debug/Debug.h"
#include "Files/Option/Options.h"
#include "Files/Sound/Audio_Interface.h"
#include "Files/Sound/Sound.h"
#include "Files/Support/Support_DSMap.h"
#include "Files/Support/Support_DSTables.h"
#include "Files/Instance/ZZObjectBase.h"
#include "ZZAL/src/Audio_Main.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/LoadedGameTest.h"
#include "tests/support/ValueMakers.h"

namespace {

// Appends the four bytes lowest first whatever the host's byte order, as the WAV header fields
// need: 48000 (0xBB80) goes in as 80 BB 00 00.
void PutU32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// One second of a quiet 440 Hz sine, 16-bit mono at 48000 Hz.
std::string WriteToneWav() {
    std::vector<uint8_t> wav = {'R', 'I', 'F', 'F'};
    const uint32_t frames = 48000;
    // The RIFF size leaves out its own eight-byte header: 4 bytes of "WAVE", 24 of the fmt chunk
    // and 8 of the data header make 36, plus 96000 of samples gives 96036.
    PutU32(wav, 36 + frames * 2);
    for (char c : std::string("WAVEfmt ")) wav.push_back(static_cast<uint8_t>(c));
    PutU32(wav, 16);
    // Two 16-bit fields written as one word: format 1 (PCM) in the low half, one channel in the
    // high half. The word with 2 and 16 below packs bytes per frame and bits per sample the same
    // way.
    PutU32(wav, 1 | (1u << 16));
    PutU32(wav, 48000);
    PutU32(wav, 96000);
    PutU32(wav, 2 | (16u << 16));
    for (char c : std::string("data")) wav.push_back(static_cast<uint8_t>(c));
    PutU32(wav, frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        const auto sample = static_cast<int16_t>(3000 * std::sin(2 * M_PI * 440 * i / 48000.0));
        // Samples are stored low byte first too; the mask keeps a negative one right, so -2
        // becomes FE FF.
        wav.push_back(static_cast<uint8_t>(sample & 0xff));
        wav.push_back(static_cast<uint8_t>((sample >> 8) & 0xff));
    }
    // mkstemps replaces the six X's in this array, so it must be writable, and the 4 is the length
    // of ".wav" that it leaves alone. The returned string is therefore the real file name, which
    // the fixture removes at the end.
    char pattern[] = "/tmp/qx_tone_XXXXXX.wav";
    const int fd = mkstemps(pattern, 4);
    FILE* file = fdopen(fd, "wb");
    std::fwrite(wav.data(), 1, wav.size(), file);
    std::fclose(file);
    return pattern;
}

RValue Num(double v) {
    RValue r;
    RValue_InitReal(&r, v);
    return r;
}
RValue Sound(int32_t index) {
    RValue r;
    RValue_InitRef(&r, REFKIND_SOUND, index);
    return r;
}

class AudioBuiltinsTest : public LoadedGameTest {
protected:
    AudioBuiltinsTest() : LoadedGameTest({.showErrors = true}) {}

    // The order counts: the flag is cleared before Load, since a load with audio off registers no
    // sounds. The game has a single sound, so snd_tone is index 0 in every test here.
    void SetUp() override {
        m_wav = WriteToneWav();
        g_AudioDisabled = false;
        ZZAL_Shutdown();
        ASSERT_TRUE(Load("[audio_group audiogroup_default]\n[sound snd_tone]\nfile = \"" + m_wav + "\"\n"));
        Audio_Init();
        Audio_RegisterBuiltins();
        // Several tests expect an empty last error, so anything shown during the set-up is
        // dropped.
        ClearShownError();
    }
    // One test leaves g_AudioDisabled set, and the flag is global, so it is put back here for the
    // tests that follow.
    void TearDown() override {
        Audio_Shutdown();
        g_AudioDisabled = false;
        LoadedGameTest::TearDown();
        std::remove(m_wav.c_str());
    }

    // Takes the arguments by value so the built-in gets an array of its own; the argument count is
    // the vector's size, which lets a test leave out or add arguments just by the length of its
    // list.
    static RValue Call(const char* name, std::vector<RValue> args) {
        return CallBuiltinNamed(name, static_cast<int>(args.size()), args.data());
    }

private:
    std::string m_wav;
};

// The three required arguments may be followed by gain, offset, pitch and listener mask. With
// seven arguments all four count: gain 0.5, pitch 2, mask 6. With eight, none of them does, and
// the instance has the defaults 1, 1 and 1. A negative gain becomes 0, and an undefined one counts
// as not given.
TEST_F(AudioBuiltinsTest, APlayTakesItsOptionalArgumentsOnlyUpToFour) {
    struct Case {
        const char* what;
        std::vector<RValue> args;
        float gain, pitch;
        int32_t mask;
        bool loop;
    };
    const Case cases[] = {
        {"no options", {Sound(0), Num(0), Num(0)}, 1, 1, 1, false},
        {"a gain below 0", {Sound(0), Num(0), Num(0), Num(-2)}, 0, 1, 1, false},
        {"an undefined gain, an offset", {Sound(0), Num(0), Num(0), Undefined(), Num(0.5)}, 1, 1, 1, false},
        {"all four", {Sound(0), Num(0), Num(1), Num(0.5), Num(0), Num(2), Num(6)}, 0.5f, 2, 6, true},
        {"one too many", {Sound(0), Num(0), Num(0), Num(0.5), Num(0), Num(2), Num(6), Num(9)}, 1, 1, 1, false},
        {"a plain index", {Num(0), Num(0), Num(0), Num(0.25)}, 0.25f, 1, 1, false},
    };
    for (const Case& c : cases) {
        const RValue id = Call("audio_play_sound", c.args);
        ASSERT_TRUE(RValue_IsNumber(&id)) << c.what;
        const auto instance = static_cast<int32_t>(id.real);
        // Instance ids lie far above the sound indices, so a result in this range is a started
        // play and neither the -1 of a refused one nor the index 0 passed in.
        EXPECT_GE(instance, 400001) << c.what;
        EXPECT_FLOAT_EQ(Audio_GetGain(instance), c.gain) << c.what;
        EXPECT_FLOAT_EQ(Audio_GetPitch(instance), c.pitch) << c.what;
        EXPECT_EQ(Audio_GetSoundListenerMask(instance), c.mask) << c.what;
        EXPECT_EQ(Audio_GetLoop(instance), c.loop) << c.what;
        EXPECT_EQ(LastErrorMessage(), "") << c.what;
    }
}

// Each row is exactly one argument short of what its message asks for.
TEST_F(AudioBuiltinsTest, APlayWithTooFewArgumentsSaysSoAndPlaysNothing) {
    struct Case {
        const char* name;
        int argc;
        const char* message;
    };
    const Case cases[] = {
        {"audio_play_sound", 2, "audio_play_sound requires at least 3 arguments"},
        {"audio_play_sound_on", 3, "audio_play_sound_on requires at least 4 arguments"},
        {"audio_play_sound_at", 8, "audio_play_sound_at requires at least 9 arguments"},
    };
    for (const Case& c : cases) {
        ClearShownError();
        // Index 0 names a real sound, so it is the count that stops the play and not a bad sound.
        std::vector<RValue> args(static_cast<size_t>(c.argc), Num(0));
        const RValue result = Call(c.name, args);
        EXPECT_TRUE(RValue_IsUndefined(&result)) << c.name;
        EXPECT_EQ(LastErrorMessage(), c.message) << c.name;
    }
    // Asked by sound index, so one check covers all three calls: none of them started snd_tone.
    EXPECT_FALSE(Audio_IsPlaying(0));
}

// Gain is left out of the struct on purpose: the instance must then have the default 1, while
// pitch and mask come from the members. An argument that is no struct gives undefined and an
// error.
TEST_F(AudioBuiltinsTest, TheStructFormTakesTheMembersItHas) {
    RValue options;
    RValue_NewStruct(&options);
    // GetOrAddMember returns the member's own slot, so the value is built in place inside the
    // struct.
    RValue_InitRef(options.obj->GetOrAddMember("sound"), REFKIND_SOUND, 0);
    RValue_InitReal(options.obj->GetOrAddMember("pitch"), 0.5);
    RValue_InitReal(options.obj->GetOrAddMember("listener_mask"), 3);
    const RValue id = Call("audio_play_sound_ext", {options});
    ASSERT_TRUE(RValue_IsNumber(&id));
    const auto instance = static_cast<int32_t>(id.real);
    EXPECT_FLOAT_EQ(Audio_GetPitch(instance), 0.5f);
    EXPECT_EQ(Audio_GetSoundListenerMask(instance), 3);
    EXPECT_FLOAT_EQ(Audio_GetGain(instance), 1.0f);
    RValue_Free(&options);

    const RValue none = Call("audio_play_sound_ext", {Num(0)});
    EXPECT_TRUE(RValue_IsUndefined(&none));
    EXPECT_EQ(LastErrorMessage(), "Error: audio_play_sound_ext -> argument must be a struct");
}

TEST_F(AudioBuiltinsTest, ASoundReferenceIsReadQuietlyByAudioExists) {
    RValue structValue;
    RValue_NewStruct(&structValue);
    RValue sprite;
    RValue_InitRef(&sprite, REFKIND_SPRITE, 0);
    const struct {
        const char* what;
        RValue arg;
        double exists;
    } cases[] = {
        {"the sound", Sound(0), 1},
        {"its index", Num(0), 1},
        {"a sound that is not there", Sound(5), 0},
        {"undefined", Undefined(), 0},
        {"a struct", structValue, 0},
        {"a sprite", sprite, 0},
    };
    for (const auto& c : cases) {
        const RValue result = Call("audio_exists", {c.arg});
        EXPECT_EQ(result.real, c.exists) << c.what;
    }
    // Nothing clears the message between the rows, so this one check stands for all six calls.
    EXPECT_EQ(LastErrorMessage(), "");
    // One of the rows holds this struct as well, so it is freed only after the last call.
    RValue_Free(&structValue);
}

// The id stops naming its sound as soon as audio_stop_sound returns; no engine step is run in
// between.
TEST_F(AudioBuiltinsTest, AnInstanceNamesItsSoundWhilePlaying) {
    const RValue id = Call("audio_play_sound", {Sound(0), Num(0), Num(0)});
    const RValue asset = Call("audio_sound_get_asset", {id});
    ASSERT_TRUE(RValue_IsRef(&asset));
    EXPECT_EQ(RValue_RefKindOf(&asset), REFKIND_SOUND);
    EXPECT_EQ(RValue_RefIndexOf(&asset), 0);
    Call("audio_stop_sound", {id});
    const RValue gone = Call("audio_sound_get_asset", {id});
    EXPECT_TRUE(RValue_IsUndefined(&gone));
}

TEST_F(AudioBuiltinsTest, TheListenerIsTheEnginesOnlyOne) {
    EXPECT_EQ(Call("audio_get_listener_count", {}).real, 1);
    const RValue map = Call("audio_get_listener_info", {Num(0)});
    // A listener that is not there gives -1, as index 3 does below, so the result is checked
    // before it is used as a map index.
    ASSERT_GE(map.real, 0);
    CDS_Map* info = DS_GetMap(static_cast<int32_t>(map.real));
    ASSERT_NE(info, nullptr);
    RValue key;
    RValue_InitUndefined(&key);
    RValue_InitString(&key, "mask");
    const DsMapNode* mask = info->Find(&key);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->value.real, 1);
    RValue_Free(&key);
    EXPECT_EQ(Call("audio_get_listener_info", {Num(3)}).real, -1);
}

// Turning the page on swaps 0x80 for 0x10 and keeps 0x40000000; turning it off clears the whole
// word.
TEST_F(AudioBuiltinsTest, TheAudioPageReplacesTheOverlaysModeWord) {
    DebugFlags = 0x40000080;
    RValue on;
    RValue_InitBool(&on, true);
    Call("audio_debug", {on});
    EXPECT_EQ(DebugFlags, 0x40000010);
    RValue off;
    RValue_InitBool(&off, false);
    // Set again so that the off case starts from the same word and not from what the on case left.
    DebugFlags = 0x40000080;
    Call("audio_debug", {off});
    EXPECT_EQ(DebugFlags, 0);
}

// A script's number that is not finite is said once per call on the
// console, and the sound goes on with what it had.
TEST_F(AudioBuiltinsTest, NumbersThatAreNotFiniteAreSaidOncePerCall) {
    const RValue id = Call("audio_play_sound", {Sound(0), Num(0), Num(0)});
    const RValue emitter = Call("audio_emitter_create", {});
    // The emitter's index is read from v32, not real, and handed back as a plain number.
    const RValue emitterId = Num(emitter.v32);
    const struct {
        const char* name;
        std::vector<RValue> args;
        const char* printed;
    } cases[] = {
        {"audio_sound_gain", {id, Num(INFINITY), Num(0)}, "Warning: Audio gain must be finite\n"},
        {"audio_emitter_position", {emitterId, Num(NAN), Num(0), Num(0)},
         "Warning: Audio emitter position must be finite\n"},
        {"audio_emitter_velocity", {emitterId, Num(0), Num(INFINITY), Num(0)},
         "Warning: Audio emitter velocity must be finite\n"},
        {"audio_listener_position", {Num(NAN), Num(0), Num(0)}, "Warning: Audio listener position must be finite\n"},
        {"audio_master_gain", {Num(INFINITY)}, "Warning: Audio master gain must be finite\n"},
        {"audio_play_sound", {Sound(0), Num(0), Num(0), Num(INFINITY)},
         "Error: Sound 0 not played: its gain is not finite\n"},
    };
    for (const auto& c : cases) {
        output.clear();
        Call(c.name, c.args);
        // The whole output is compared, so a second copy of the line, or any other line, fails the
        // row.
        EXPECT_EQ(output, c.printed) << c.name;
    }
    EXPECT_FLOAT_EQ(Audio_GetGain(static_cast<int32_t>(id.real)), 1.0f) << "the gain it had";
    output.clear();
    // The largest int32 is cut to 1024 with a warning, and the line after it reports the count
    // really set.
    Call("audio_channel_num", {Num(2147483647)});
    EXPECT_EQ(output,
              "Warning: Audio channel count 2147483647 is above the limit of 1024; 1024 channels are used\n"
              "Audio setting channel count to 1024\n");
    EXPECT_GE(Call("audio_play_sound", {Sound(0), Num(0), Num(0)}).real, 400001) << "plays go on";
    EXPECT_EQ(LastErrorMessage(), "");
}

// Audio was on during the set-up, so sound 0 is registered and the defaults come from the flag
// alone.
TEST_F(AudioBuiltinsTest, WithAudioOffEveryBuiltinGivesItsDefault) {
    g_AudioDisabled = true;
    EXPECT_EQ(Call("audio_play_sound", {Sound(0), Num(0), Num(0)}).real, -1);
    EXPECT_EQ(Call("audio_is_playing", {Sound(0)}).real, 0);
    EXPECT_EQ(Call("audio_exists", {Sound(0)}).real, 0);
    EXPECT_EQ(Call("audio_emitter_create", {}).v32, -1);
    EXPECT_EQ(Call("audio_emitter_get_pitch", {Num(0)}).real, 1);
    EXPECT_EQ(Call("audio_get_listener_info", {Num(0)}).real, -1);
    // These are not the mathematical answers, which would be 0 dB for a gain of 1 and a gain of 1
    // for 0 dB: with audio off the built-ins give an infinity and 0.
    EXPECT_TRUE(std::isinf(Call("lin_to_db", {Num(1)}).real));
    EXPECT_EQ(Call("db_to_lin", {Num(0)}).real, 0);
    EXPECT_EQ(Call("audio_sound_length", {Sound(0)}).real, -1);
    const RValue name = Call("audio_get_name", {Sound(0)});
    EXPECT_STREQ(RValue_IsString(&name) ? SharedString_Text(name.str) : "", "<undefined>");
    // RValue_Free needs a value it can change and name is const, so the string is released through
    // a copy; name must not be read after this.
    RValue nameCopy = name;
    RValue_Free(&nameCopy);
    EXPECT_EQ(Call("audio_group_load", {Num(1)}).real, 0);
    EXPECT_EQ(LastErrorMessage(), "");
    // The two music calls print their deprecation line even with audio off.
    output.clear();
    Call("audio_play_music", {Num(0), Num(0)});
    const RValue playing = Call("audio_music_is_playing", {});
    EXPECT_EQ(output, "audio_play_music :: deprecated function\naudio_music_is_playing :: deprecated function\n");
    // The mask leaves only the kind bits for the comparison.
    EXPECT_EQ(playing.kind & KIND_MASK, static_cast<uint32_t>(KIND_BOOL));
}

}  // namespace
