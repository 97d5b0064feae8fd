// [sequence NAME]: the game's sequences (SEQN), numbered in the order of
// their sections ([sequence none] is an empty slot). Settings: mode, speed,
// speedtype, length, origin X Y, volume. Events: `message = FRAME LENGTH
// CHANNEL "text"...` and `moment = FRAME LENGTH CHANNEL [SCRIPT]` (one
// keyframe each), `event = INDEX SCRIPT`. Tracks: `track = ID TYPE "name"
// [parent = ID, subtype = N, traits = N, applyonce = 1, interpolation = N]` (TYPE a type
// name such as GraphicTrack, or a quoted stored name written as it is),
// `tag = ID invisible|disable|link TRACKID|kind N`, `curve = ID CURVE|none`
// (an embedded curve entry), `key = ID FRAME LENGTH [stretch] [disabled]`
// and, for the key before it, `data = CHANNEL values...` in the order the
// track's key data holds them (real and audio-effect data take
// `curve = INDEX` or `embed = CURVE` after the value, colour data likewise
// after the colour word).
#include "tools/gamebuild/CurveSection.h"
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamebuild/SectionRegistry.h"
#include "tools/gamebuild/SequenceSection.h"

namespace gamebuild {

namespace {

struct KeyDataDefinition {
    int32_t channel = 0;
    // Kept as raw tokens, because their meaning depends on the type of the track. WriteKeyData
    // interprets them, which is why the line is kept for its errors.
    std::vector<Token> values;
    Line line;
};

struct KeyframeDefinition {
    float frame = 0;
    float length = 0;
    bool stretch = false;
    bool disabled = false;
    std::vector<KeyDataDefinition> data;
};

struct TrackDefinition {
    std::string id;
    std::string storedType;
    int32_t type = 0;  // 0: a name the builder does not know (no store written)
    std::string name;
    int32_t subType = 0;
    int32_t traits = 0;
    int32_t applyOnce = 0;
    int32_t interpolation = 0;
    // The target is written for kind 0 only; other kinds store 0 here.
    std::vector<std::pair<int32_t, int32_t>> tags;  // kind, link target
    std::vector<std::string> curves;                // "" : a plain entry
    // Positions in SequenceDefinition::tracks rather than pointers, since that vector moves as
    // tracks are added.
    std::vector<size_t> children;
    std::vector<KeyframeDefinition> keys;
    // False for a track with a parent, which is then written inside that parent and not by
    // WriteRecord itself.
    bool topLevel = true;
};

struct EventKeyframe {
    float frame = 0;
    float length = 0;
    int32_t channel = 0;
    std::vector<std::string> texts;  // messages, or the moment's script (none: empty)
};

struct SequenceDefinition {
    std::string name;
    int32_t mode = 0;
    float speed = 60;
    int32_t speedType = 1;
    float length = 60;
    int32_t origin[2] = {0, 0};
    float volume = 1;
    std::vector<EventKeyframe> messages;
    std::vector<EventKeyframe> moments;
    std::vector<std::pair<int32_t, std::string>> events;
    std::vector<TrackDefinition> tracks;
    int32_t keyTrack = -1;  // the track of the last key line: data lines go to that key
};

struct SequenceModel {
    // An empty entry is a `[sequence none]` slot. It still takes a number, so the sequences after
    // it keep theirs.
    std::vector<std::optional<SequenceDefinition>> sequences;
};

struct TypeName {
    const char* name;
    int32_t type;
};
// Names stand without the two-letter prefix of the stored form, which TypeOfStored skips before it
// compares.
constexpr TypeName kTypeNames[] = {
    {"RealTrack", 3},         {"GraphicTrack", 1},      {"InstanceTrack", 14},   {"ParticleTrack", 18},
    {"ColourTrack", 4},       {"SpriteFramesTrack", 13}, {"SequenceTrack", 7},    {"AudioTrack", 2},
    {"TextTrack", 17},        {"GroupTrack", 11},       {"ClipMaskTrack", 8},    {"ClipMask_Mask", 9},
    {"ClipMask_Subject", 10}, {"StringTrack", 6},       {"BoolTrack", 5},        {"AudioEffectTrack", 19},
};

int32_t TypeOfStored(const std::string& stored) {
    // `compare` throws when its start lies beyond the end of the string, so shorter names leave
    // here. The prefix is skipped, not checked: "QXGraphicTrack" compares as "GraphicTrack" and
    // gives 1, and a name outside the table gives 0.
    if (stored.size() < 2) return 0;
    for (const TypeName& entry : kTypeNames)
        if (stored.compare(2, std::string::npos, entry.name) == 0) return entry.type;
    return 0;
}

// Unknown types and types 8 to 11 (the clip mask and group tracks) have no key store; WriteTrack
// ends their records after the children.
bool HasStore(int32_t type) { return type != 0 && (type < 8 || type > 11); }
// Real, colour and audio-effect tracks, the ones whose store begins with an interpolation word.
bool IsParameter(int32_t type) { return type == 3 || type == 4 || type == 19; }

// The range covers signed and unsigned 32-bit notation, so a word may be given either way:
// 0xFFFFFFFF and -1 end up as the same bits.
int32_t SeqInt(const Token& token, const Line& line) { return static_cast<int32_t>(ToInt(token, line, INT32_MIN, UINT32_MAX)); }

// The reference points into `s.tracks` and is good only until the next track is added.
TrackDefinition& FindTrack(SequenceDefinition& s, const std::string& id, const Line& line) {
    for (TrackDefinition& track : s.tracks)
        if (track.id == id) return track;
    line.Fail("track '" + id + "' is not defined before it is used");
}

// Has the same layout as a key in WriteTrack: frame, length, two flags (off here), a data count (1
// here) and the channel. Messages then hold a counted list of texts, moments a count of 0 or 1 and
// at most one script.
void WriteEventKeyframes(Chunk& c, const std::vector<EventKeyframe>& list, bool moments) {
    c.U32(static_cast<uint32_t>(list.size()));
    for (const EventKeyframe& k : list) {
        c.F32(k.frame);
        c.F32(k.length);
        c.U32(0);
        c.U32(0);
        c.U32(1);
        c.I32(k.channel);
        if (moments) {
            c.U32(k.texts.empty() ? 0 : 1);
            if (!k.texts.empty()) c.StringRef(k.texts[0]);
        } else {
            c.U32(static_cast<uint32_t>(k.texts.size()));
            for (const std::string& text : k.texts) c.StringRef(text);
        }
    }
}

// What follows a real or colour value: `curve = INDEX` or `embed = CURVE`
// (flag, index, and the embedded body).
void WriteCurveReference(Game& game, Chunk& c, const KeyDataDefinition& d, size_t at) {
    // `at` is the position just after the value. For `data = 0 1.5 curve = 4` the values are 1.5,
    // curve, = and 4, so with `at` 1 the size must be 4, and the words written are 0 and 4. With
    // nothing after the value they are 0 and -1.
    const std::vector<Token>& v = d.values;
    if (v.size() <= at) {
        c.U32(0);
        c.I32(-1);
        return;
    }
    if (v.size() != at + 3 || v[at + 1].text != "=") d.line.Fail("expected curve = INDEX or embed = CURVE");
    if (v[at].IsWord("curve")) {
        c.U32(0);
        c.I32(SeqInt(v[at + 2], d.line));
    } else if (v[at].IsWord("embed")) {
        // Looked up while writing, so unlike a `curve` line, an `embed` may name a curve whose
        // section comes later in the source.
        const CurveDefinition* curve = FindCurve(game, v[at + 2].text);
        if (!curve) d.line.Fail("no curve '" + v[at + 2].text + "'");
        c.U32(1);
        c.I32(-1);
        WriteCurveBody(c, *curve);
    } else {
        d.line.Fail("expected curve = INDEX or embed = CURVE");
    }
}

void WriteKeyData(Game& game, Chunk& c, int32_t type, const KeyDataDefinition& d) {
    const std::vector<Token>& v = d.values;
    // Must be called before the values are indexed, because a `data` line is accepted with a
    // channel alone.
    auto need = [&](size_t n) {
        if (v.size() < n) d.line.Fail("too few values for this track's key data");
    };
    c.I32(d.channel);
    switch (type) {
    case 2:
        need(3);
        for (int i = 0; i < 3; ++i) c.I32(SeqInt(v[i], d.line));
        break;
    case 17:
        need(4);
        c.StringRef(v[0].text);
        for (int i = 1; i < 4; ++i) c.I32(SeqInt(v[i], d.line));
        break;
    case 6:
        need(1);
        c.StringRef(v[0].text);
        break;
    case 3:
    case 19:
        need(1);
        c.F32(static_cast<float>(ToDouble(v[0], d.line)));
        WriteCurveReference(game, c, d, 1);
        break;
    case 4:
        need(1);
        c.U32(static_cast<uint32_t>(ToU64(v[0], d.line)));
        WriteCurveReference(game, c, d, 1);
        break;
    // The remaining types with a store, such as graphic, instance or bool tracks, hold one integer
    // for each channel.
    default:
        need(1);
        c.I32(SeqInt(v[0], d.line));
        break;
    }
}

// Writes a track and, by recursion, everything below it. The three counts come first, then tags,
// curves and children in that same order, and the track's own keys last, after the complete
// records of its children.
void WriteTrack(Game& game, Chunk& c, const SequenceDefinition& s, const TrackDefinition& t) {
    c.StringRef(t.storedType);
    c.StringRef(t.name);
    c.I32(t.subType);
    c.I32(t.traits);
    c.I32(t.applyOnce);
    c.U32(static_cast<uint32_t>(t.tags.size()));
    c.U32(static_cast<uint32_t>(t.curves.size()));
    c.U32(static_cast<uint32_t>(t.children.size()));
    for (const auto& [kind, target] : t.tags) {
        c.I32(kind);
        // Only a link has a second word: `link 7` gives 0 and 7, `invisible` gives just 1.
        if (kind == 0) c.I32(target);
    }
    for (const std::string& curve : t.curves) {
        if (curve.empty()) {
            c.U32(0);
            continue;
        }
        c.StringRef("QXAnimCurve");
        // The result is dereferenced unchecked because ReadSequenceLine accepts a curve name only
        // if FindCurve already knows it.
        WriteCurveBody(c, *FindCurve(game, curve));
    }
    for (size_t child : t.children) WriteTrack(game, c, s, s.tracks[child]);
    // Also skips the alignment, so a track without a store ends directly after its last child.
    if (!HasStore(t.type)) return;
    c.Align(4);
    if (IsParameter(t.type)) c.I32(t.interpolation);
    c.U32(static_cast<uint32_t>(t.keys.size()));
    for (const KeyframeDefinition& k : t.keys) {
        c.F32(k.frame);
        c.F32(k.length);
        c.U32(k.stretch ? 1 : 0);
        c.U32(k.disabled ? 1 : 0);
        c.U32(static_cast<uint32_t>(k.data.size()));
        // The data is written by the type of the track, so every entry of a key has the same form.
        for (const KeyDataDefinition& d : k.data) WriteKeyData(game, c, t.type, d);
    }
}

// Used for the records in SEQN and, through WriteSequenceRecord, for copies in another chunk. It
// binds no label; that is left to the caller.
void WriteRecord(Game& game, Chunk& c, const SequenceDefinition& s) {
    c.StringRef(s.name);
    c.I32(s.mode);
    c.F32(s.speed);
    c.I32(s.speedType);
    c.F32(s.length);
    c.I32(s.origin[0]);
    c.I32(s.origin[1]);
    c.F32(s.volume);
    WriteEventKeyframes(c, s.messages, false);
    // Counts only the tracks that the next loop writes directly. Of three tracks where one names a
    // parent, the count is 2, and the third is counted in its parent's record.
    uint32_t top = 0;
    for (const TrackDefinition& t : s.tracks) top += t.topLevel ? 1 : 0;
    c.U32(top);
    for (const TrackDefinition& t : s.tracks)
        if (t.topLevel) WriteTrack(game, c, s, t);
    c.U32(static_cast<uint32_t>(s.events.size()));
    for (const auto& [index, script] : s.events) {
        c.I32(index);
        c.StringRef(script);
    }
    WriteEventKeyframes(c, s.moments, true);
}

void WriteSequences(Game& game) {
    SequenceModel& model = game.State<SequenceModel>();
    Chunk& c = game.ChunkFor("SEQN");
    c.U32(0);
    c.U32(static_cast<uint32_t>(model.sequences.size()));
    std::vector<LabelId> records;
    for (const std::optional<SequenceDefinition>& s : model.sequences) {
        // An empty slot keeps its place in the table but gets no record, and the second loop skips
        // it.
        records.push_back(s ? game.NewLabel() : kNoLabel);
        c.OffsetOf(records.back());
    }
    for (size_t i = 0; i < model.sequences.size(); ++i) {
        if (!model.sequences[i]) continue;
        c.Bind(records[i]);
        WriteRecord(game, c, *model.sequences[i]);
    }
}

EventKeyframe ReadEventKeyframe(const Line& line, const std::vector<Token>& v, bool moment) {
    // A message may have no text at all and then writes a count of 0. A moment stops at four
    // values, because WriteEventKeyframes writes only its first text.
    if (v.size() < 3 || (moment && v.size() > 4)) line.Fail(moment ? "expected moment = FRAME LENGTH CHANNEL [SCRIPT]"
                                                                   : "expected message = FRAME LENGTH CHANNEL \"text\"...");
    EventKeyframe k;
    k.frame = static_cast<float>(ToDouble(v[0], line));
    k.length = static_cast<float>(ToDouble(v[1], line));
    k.channel = SeqInt(v[2], line);
    for (size_t i = 3; i < v.size(); ++i) k.texts.push_back(v[i].text);
    return k;
}

void ReadTrackLine(const Line& line, const std::vector<Token>& v, SequenceDefinition& s) {
    if (v.size() < 3) line.Fail("expected track = ID TYPE \"name\" [options]");
    for (const TrackDefinition& t : s.tracks)
        if (t.id == v[0].text) line.Fail("track '" + v[0].text + "' is defined twice");
    TrackDefinition t;
    t.id = v[0].text;
    // A bare word gets the prefix and a quoted name is taken unchanged, so GraphicTrack and
    // "QXGraphicTrack" both lead to type 1. A quoted name that is not in the table is still stored
    // but has type 0.
    t.storedType = v[1].kind == Token::Kind::Text ? v[1].text : "QX" + v[1].text;
    t.type = TypeOfStored(t.storedType);
    t.name = v[2].text;
    std::string parent;
    // Each option is three tokens, NAME, = and VALUE, so the loop steps by three and checks that
    // the whole group is there before reading it.
    for (size_t i = 3; i < v.size(); i += 3) {
        if (i + 2 >= v.size() || v[i + 1].text != "=") line.Fail("expected NAME=VALUE after '" + v[i].text + "'");
        const std::string& key = v[i].text;
        const Token& value = v[i + 2];
        if (key == "parent") parent = value.text;
        else if (key == "subtype") t.subType = SeqInt(value, line);
        else if (key == "traits") t.traits = SeqInt(value, line);
        else if (key == "applyonce") t.applyOnce = SeqInt(value, line);
        else if (key == "interpolation") t.interpolation = SeqInt(value, line);
        else line.Fail("unknown track option '" + key + "'");
    }
    t.topLevel = parent.empty();
    s.tracks.push_back(t);
    // The parent is looked up only after the push, which may move the vector and would leave an
    // earlier reference dangling. The new track is the last one, hence size minus 1.
    if (!parent.empty()) FindTrack(s, parent, line).children.push_back(s.tracks.size() - 1);
}

// Lines act on what was read before them: `tag`, `curve` and `key` need their track to exist, and
// `data` needs a key.
void ReadSequenceLine(const Line& line, SequenceDefinition& s, Game& game) {
    const std::string key = line.Key();
    const std::vector<Token> v = line.Values();
    if (key == "mode") s.mode = SeqInt(SingleValue(line), line);
    else if (key == "speed") s.speed = static_cast<float>(ToDouble(SingleValue(line), line));
    else if (key == "speedtype") s.speedType = SeqInt(SingleValue(line), line);
    else if (key == "length") s.length = static_cast<float>(ToDouble(SingleValue(line), line));
    else if (key == "volume") s.volume = static_cast<float>(ToDouble(SingleValue(line), line));
    else if (key == "origin") {
        if (v.size() != 2) line.Fail("expected origin = X Y");
        s.origin[0] = SeqInt(v[0], line);
        s.origin[1] = SeqInt(v[1], line);
    } else if (key == "message") {
        s.messages.push_back(ReadEventKeyframe(line, v, false));
    } else if (key == "moment") {
        s.moments.push_back(ReadEventKeyframe(line, v, true));
    } else if (key == "event") {
        if (v.size() != 2) line.Fail("expected event = INDEX SCRIPT");
        s.events.emplace_back(SeqInt(v[0], line), v[1].text);
    } else if (key == "track") {
        ReadTrackLine(line, v, s);
    } else if (key == "tag") {
        if (v.size() < 2) line.Fail("expected tag = ID invisible|disable|link TRACKID|kind N");
        TrackDefinition& t = FindTrack(s, v[0].text, line);
        if (v[1].IsWord("invisible")) t.tags.emplace_back(1, 0);
        else if (v[1].IsWord("disable")) t.tags.emplace_back(2, 0);
        else if (v[1].IsWord("link") && v.size() == 3) t.tags.emplace_back(0, SeqInt(v[2], line));
        else if (v[1].IsWord("kind") && v.size() == 3) t.tags.emplace_back(SeqInt(v[2], line), 0);
        else line.Fail("expected tag = ID invisible|disable|link TRACKID|kind N");
    } else if (key == "curve") {
        if (v.size() != 2) line.Fail("expected curve = ID CURVE|none");
        TrackDefinition& t = FindTrack(s, v[0].text, line);
        // Adds an empty name, which WriteTrack writes as a lone zero word.
        if (v[1].IsWord("none")) t.curves.emplace_back();
        else if (!FindCurve(game, v[1].text)) line.Fail("curve '" + v[1].text + "' is not defined before it is used");
        else t.curves.push_back(v[1].text);
    } else if (key == "key") {
        if (v.size() < 3) line.Fail("expected key = ID FRAME LENGTH [stretch] [disabled]");
        TrackDefinition& t = FindTrack(s, v[0].text, line);
        KeyframeDefinition k;
        k.frame = static_cast<float>(ToDouble(v[1], line));
        k.length = static_cast<float>(ToDouble(v[2], line));
        for (size_t i = 3; i < v.size(); ++i) {
            if (v[i].IsWord("stretch")) k.stretch = true;
            else if (v[i].IsWord("disabled")) k.disabled = true;
            else line.Fail("expected stretch or disabled");
        }
        t.keys.push_back(k);
        // Turns the reference into a position, which stays right if a `track` line comes between
        // the key and its data and makes the vector grow.
        s.keyTrack = static_cast<int32_t>(&t - s.tracks.data());
    } else if (key == "data") {
        if (v.empty()) line.Fail("expected data = CHANNEL values...");
        if (s.keyTrack < 0) line.Fail("data comes after its key");
        KeyDataDefinition d;
        d.channel = SeqInt(v[0], line);
        d.values.assign(v.begin() + 1, v.end());
        d.line = line;
        // `keyTrack` is set only after a key was added to that track, so `back()` always has a key
        // to return.
        s.tracks[static_cast<size_t>(s.keyTrack)].keys.back().data.push_back(d);
    } else {
        line.Fail("expected mode, speed, speedtype, length, origin, volume, message, moment, event, track, tag, curve, key or data");
    }
}

void ReadSequence(const Section& section, Game& game) {
    SequenceModel& model = game.State<SequenceModel>();
    // Asked for before the slot is examined, so a source with nothing but empty slots still gets
    // its SEQN chunk.
    game.AtFinish("sequences", 61, WriteSequences);
    if (section.args.size() != 1) section.Fail("expected [sequence NAME] or [sequence none]");
    if (section.args[0].IsWord("none")) {
        if (!section.lines.empty()) section.Fail("an empty sequence slot has no lines");
        model.sequences.emplace_back();
        return;
    }
    SequenceDefinition s;
    s.name = section.args[0].text;
    for (const Line& line : section.lines) ReadSequenceLine(line, s, game);
    // The sequence's number is its position here, so empty slots count as well.
    model.sequences.push_back(std::move(s));
}

SectionRegistration s_sequence("sequence", ReadSequence);

}  // namespace

// Writes the first sequence of that name into the given chunk. When there is none it writes
// nothing and returns false, so the caller can report the error.
bool WriteSequenceRecord(Game& game, Chunk& chunk, const std::string& name) {
    for (const std::optional<SequenceDefinition>& s : game.State<SequenceModel>().sequences) {
        if (!s || s->name != name) continue;
        WriteRecord(game, chunk, *s);
        return true;
    }
    return false;
}

} // namespace gamebuild
