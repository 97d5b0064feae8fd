// Skeleton JSON: bones, slots, skins with region, mesh, bounding-box and
// clipping attachments, events and animations, read with json-c. Keys of
// parts nothing here poses (constraints, path and point attachments) are
// skipped with one warning line.
#include <json-c/json.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "Files/Animation/SkelRuntime.h"

namespace Skel {

namespace {

// The result is borrowed from its parent and must not be released. A null or non-object parent
// gives null, so lookups can be chained without checks between them.
json_object* Member(json_object* o, const char* key) {
    json_object* v = nullptr;
    if (o == nullptr || !json_object_is_type(o, json_type_object)) return nullptr;
    return json_object_object_get_ex(o, key, &v) ? v : nullptr;
}
float Number(json_object* o, const char* key, float fallback) {
    json_object* v = Member(o, key);
    // Only real numbers count. A number written as a string gives the fallback, as does a value
    // that is not finite.
    if (v == nullptr || !(json_object_is_type(v, json_type_double) || json_object_is_type(v, json_type_int)))
        return fallback;
    const double d = json_object_get_double(v);
    return std::isfinite(d) ? static_cast<float>(d) : fallback;
}
std::string Text(json_object* o, const char* key, const char* fallback = "") {
    json_object* v = Member(o, key);
    // The text is copied, so it stays valid after the JSON tree is released.
    return v != nullptr && json_object_is_type(v, json_type_string) ? json_object_get_string(v) : fallback;
}
Timeline NewTimeline(TimelineKind kind, int target) {
    Timeline t;
    t.kind = kind;
    t.target = target;
    return t;
}
// Anything that is not an array has length 0, so loops over a missing section simply do not run.
size_t Length(json_object* a) { return a != nullptr && json_object_is_type(a, json_type_array) ? json_object_array_length(a) : 0; }

// "RRGGBBAA" (or "RRGGBB") into a colour; false when malformed.
bool ParseColour(const std::string& hex, Colour& c, bool alpha) {
    const size_t need = alpha ? 8 : 6;
    if (hex.size() < need) return false;
    float parts[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < need / 2; ++i) {
        char* end = nullptr;
        // Two digits make one channel: "80" is 128, and 128 / 255 is about 0.502.
        const std::string pair = hex.substr(i * 2, 2);
        const long v = std::strtol(pair.c_str(), &end, 16);
        if (*end != '\0') return false;
        parts[i] = static_cast<float>(v) / 255.0f;
    }
    // Without alpha digits the colour keeps the alpha it came with, so callers that care set it
    // first.
    c = {parts[0], parts[1], parts[2], alpha ? parts[3] : c.a};
    return true;
}

// Fills data section by section. Later sections look up names from earlier ones, so the order is
// bones, slots, skins, events, animations. The first failure sets error and ends the read; data is
// not owned here and may then be half filled.
struct Reader {
    SkeletonData* data;
    const Atlas& atlas;
    std::string& error;
    // A set, so a kind that turns up many times is named once in the warning.
    std::set<std::string> skipped;

    // Returns false so that a reader can report and leave in one statement.
    bool Fail(const std::string& text) {
        error = text;
        return false;
    }

    bool Bones(json_object* bones) {
        for (size_t i = 0; i < Length(bones); ++i) {
            json_object* b = json_object_array_get_idx(bones, i);
            BoneData d;
            d.name = Text(b, "name");
            if (d.name.empty()) return Fail("bone without a name");
            const std::string parent = Text(b, "parent");
            if (!parent.empty()) {
                // Only bones already read are searched, so a parent must come before its children
                // and its index is always the lower one.
                d.parent = data->FindBone(parent);
                if (d.parent < 0) return Fail("parent bone not found: " + parent);
            }
            d.length = Number(b, "length", 0);
            d.x = Number(b, "x", 0);
            d.y = Number(b, "y", 0);
            d.rotation = Number(b, "rotation", 0);
            d.scaleX = Number(b, "scaleX", 1);
            d.scaleY = Number(b, "scaleY", 1);
            d.shearX = Number(b, "shearX", 0);
            d.shearY = Number(b, "shearY", 0);
            const std::string transform = Text(b, "transform", "normal");
            // The bone is still read; its transform mode is only noted for the warning.
            if (transform != "normal") skipped.insert("bone transform modes other than normal");
            data->bones.push_back(d);
        }
        return true;
    }

    bool Slots(json_object* slots) {
        for (size_t i = 0; i < Length(slots); ++i) {
            json_object* s = json_object_array_get_idx(slots, i);
            SlotData d;
            d.name = Text(s, "name");
            d.bone = data->FindBone(Text(s, "bone"));
            // A slot without a name ends here too, with the same message.
            if (d.name.empty() || d.bone < 0) return Fail("slot bone not found: " + Text(s, "bone"));
            const std::string colour = Text(s, "color");
            if (!colour.empty() && !ParseColour(colour, d.colour, true)) return Fail("bad slot colour: " + colour);
            const std::string dark = Text(s, "dark");
            if (!dark.empty()) {
                // Set before parsing, because the dark colour has no alpha digits and ParseColour
                // leaves the alpha alone.
                d.dark.a = 1;
                if (!ParseColour(dark, d.dark, false)) return Fail("bad slot dark colour: " + dark);
                d.hasDark = true;
            } else {
                d.dark = {0, 0, 0, 1};
            }
            d.attachment = Text(s, "attachment");
            const std::string blend = Text(s, "blend", "normal");
            // A blend name that is not one of these three is taken as normal.
            d.blend = blend == "additive" ? BLEND_ADDITIVE
                      : blend == "multiply" ? BLEND_MULTIPLY
                      : blend == "screen"   ? BLEND_SCREEN
                                            : BLEND_NORMAL;
            data->slots.push_back(d);
        }
        return true;
    }

    bool Floats(json_object* array, std::vector<float>& out) {
        for (size_t i = 0; i < Length(array); ++i) {
            const double v = json_object_get_double(json_object_array_get_idx(array, i));
            // The finite check comes before the value is stored, but earlier values stay in out
            // when it fails.
            if (!std::isfinite(v)) return false;
            out.push_back(static_cast<float>(v));
        }
        return true;
    }

    // One attachment of a skin; null with `skip` set for kinds nothing poses.
    Attachment* ReadAttachment(json_object* a, const std::string& key, bool& skip) {
        const std::string type = Text(a, "type", "region");
        auto* at = new Attachment();
        // Handed to data at once, so each early return below leaves it reachable from there.
        // Attachments of a skipped kind stay in this list as well, though no skin refers to them.
        data->attachments.push_back(at);
        at->name = Text(a, "name", key.c_str());
        const std::string colour = Text(a, "color");
        if (!colour.empty() && !ParseColour(colour, at->colour, true)) {
            Fail("bad attachment colour: " + colour);
            return nullptr;
        }
        // The atlas name falls back from "path" to "name" to the skin's key. An attachment with
        // key "a", name "b" and no path looks for region "b".
        const std::string path = Text(a, "path", at->name.c_str());
        if (type == "region") {
            at->kind = ATTACH_REGION;
            at->x = Number(a, "x", 0);
            at->y = Number(a, "y", 0);
            at->rotation = Number(a, "rotation", 0);
            at->scaleX = Number(a, "scaleX", 1);
            at->scaleY = Number(a, "scaleY", 1);
            at->width = Number(a, "width", 32);
            at->height = Number(a, "height", 32);
            at->region = atlas.FindRegion(path);
            if (at->region == nullptr) {
                Fail("Region not found in atlas: " + path + " (region attachment: " + at->name + ")");
                return nullptr;
            }
            // Called once the region, the size and the placement are all filled in.
            at->UpdateRegion();
            return at;
        }
        if (type == "mesh" || type == "boundingbox" || type == "clipping") {
            json_object* vertices = Member(a, "vertices");
            if (!Floats(vertices, at->vertices)) {
                Fail("bad vertices in attachment: " + at->name);
                return nullptr;
            }
            const size_t vertexCount = type == "mesh" ? 0 : static_cast<size_t>(Number(a, "vertexCount", 0));
            if (type == "mesh") {
                at->kind = ATTACH_MESH;
                // Plain meshes have one x, y pair for each u, v pair, so the two lists must be
                // equally long. Weighted vertices take a different layout and are turned away by
                // this test.
                if (!Floats(Member(a, "uvs"), at->meshUVs) || at->meshUVs.size() % 2 != 0 ||
                    at->meshUVs.size() != at->vertices.size()) {
                    Fail("mesh vertices and uvs differ (weighted meshes are not read): " + at->name);
                    return nullptr;
                }
                json_object* triangles = Member(a, "triangles");
                const size_t count = at->meshUVs.size() / 2;
                for (size_t i = 0; i < Length(triangles); ++i) {
                    const int64_t t = json_object_get_int64(json_object_array_get_idx(triangles, i));
                    // With four vertices the indices 0 to 3 pass; a negative or larger one fails
                    // the whole read.
                    if (t < 0 || static_cast<size_t>(t) >= count) {
                        Fail("mesh triangle index past its vertices: " + at->name);
                        return nullptr;
                    }
                    at->triangles.push_back(static_cast<uint16_t>(t));
                }
                at->region = atlas.FindRegion(path);
                if (at->region == nullptr) {
                    Fail("Region not found in atlas: " + path + " (mesh attachment: " + at->name + ")");
                    return nullptr;
                }
                // Mesh uvs are region-relative; turn them into page space.
                for (size_t i = 0; i + 1 < at->meshUVs.size(); i += 2) {
                    // For a region from u = 0.25 to u2 = 0.75, a mesh u of 0.5 becomes 0.25 + 0.5
                    // * 0.5 = 0.5 on the page.
                    at->meshUVs[i] = at->region->u + at->meshUVs[i] * (at->region->u2 - at->region->u);
                    at->meshUVs[i + 1] = at->region->v + at->meshUVs[i + 1] * (at->region->v2 - at->region->v);
                }
            } else {
                at->kind = type == "clipping" ? ATTACH_CLIPPING : ATTACH_BOUNDING_BOX;
                // Each vertex is two numbers, so a count of 4 needs exactly 8 values.
                if (vertexCount * 2 != at->vertices.size()) {
                    Fail("vertex count differs from vertices (weighted vertices are not read): " + at->name);
                    return nullptr;
                }
                if (at->kind == ATTACH_CLIPPING) {
                    const std::string end = Text(a, "end");
                    // The slots are read before the skins, so the end slot can be looked up here;
                    // -1 stands for a polygon that names none.
                    at->clipEndSlot = end.empty() ? -1 : data->FindSlot(end);
                }
            }
            return at;
        }
        if (type == "path" || type == "point" || type == "linkedmesh") {
            skipped.insert(type + " attachments");
            // Null alone means failure to the caller. The flag tells it to carry on with the next
            // attachment.
            skip = true;
            return nullptr;
        }
        Fail("Unknown attachment type: " + type);
        return nullptr;
    }

    bool Skins(json_object* skins) {
        for (size_t i = 0; i < Length(skins); ++i) {
            json_object* s = json_object_array_get_idx(skins, i);
            auto* skin = new Skin();
            data->skins.push_back(skin);
            skin->name = Text(s, "name");
            json_object* slots = Member(s, "attachments");
            // A skin without attachments is kept as an empty one, and the default-skin test below
            // is not reached for it.
            if (slots == nullptr) continue;
            json_object_object_foreach(slots, slotName, attachments) {
                const int slot = data->FindSlot(slotName);
                if (slot < 0) return Fail(std::string("skin slot not found: ") + slotName);
                if (!json_object_is_type(attachments, json_type_object)) return Fail("bad skin attachments");
                json_object_object_foreach(attachments, key, value) {
                    bool skip = false;
                    Attachment* at = ReadAttachment(value, key, skip);
                    if (skip) continue;
                    if (at == nullptr) return false;
                    // The name from the file has done its work in the atlas lookup; from here on
                    // the attachment goes by its key in the skin.
                    at->name = key;
                    skin->entries.push_back({slot, at});
                }
            }
            if (skin->name == "default") data->defaultSkin = skin;
        }
        return true;
    }

    bool Events(json_object* events) {
        if (events == nullptr) return true;
        json_object_object_foreach(events, name, e) {
            // These values are the defaults for the event's keys, and EventTimeline refers to an
            // event by its position in this list.
            EventData d;
            d.name = name;
            d.intValue = static_cast<int>(Number(e, "int", 0));
            d.floatValue = Number(e, "float", 0);
            d.stringValue = Text(e, "string");
            data->events.push_back(d);
        }
        return true;
    }

    // Keys of one timeline with `count` values named by `names` (their
    // defaults in `defaults`); the animation's duration grows to its last key.
    bool Keys(json_object* array, Timeline& t, const char* const* names, const float* defaults, int count,
              Animation& animation) {
        // With a count of 0 only time and curve are read, and names and defaults may be null. The
        // colour, draw order and deform readers use it so and add their own data for each key
        // afterwards.
        for (size_t i = 0; i < Length(array); ++i) {
            json_object* k = json_object_array_get_idx(array, i);
            Key key;
            key.time = Number(k, "time", 0);
            if (key.time < 0) return Fail("negative key time in " + animation.name);
            // Sample and KeyAt walk the keys forward and rely on this order. Equal times are
            // allowed, and the later key then wins.
            if (!t.keys.empty() && key.time < t.keys.back().time) return Fail("key times out of order in " + animation.name);
            for (int v = 0; v < count; ++v) key.value[v] = Number(k, names[v], defaults[v]);
            // Only the word "stepped" sets the curve here; any other curve leaves the key's
            // default.
            json_object* curve = Member(k, "curve");
            if (curve != nullptr && json_object_is_type(curve, json_type_string) &&
                std::string(json_object_get_string(curve)) == "stepped")
                key.curve = 1;
            t.keys.push_back(key);
            if (key.time > animation.duration) animation.duration = key.time;
        }
        return true;
    }

    bool BoneTimelines(json_object* bones, Animation& animation) {
        if (bones == nullptr) return true;
        json_object_object_foreach(bones, boneName, timelines) {
            const int bone = data->FindBone(boneName);
            if (bone < 0) return Fail(std::string("animation bone not found: ") + boneName);
            json_object_object_foreach(timelines, kind, keys) {
                static const char* const kValue[] = {"value"};
                static const char* const kXY[] = {"x", "y"};
                // A value left out of a key means no change from the setup pose: 0 where keys are
                // added, 1 where scale keys multiply.
                static const float kZero[] = {0, 0}, kOne[] = {1, 1};
                Timeline t = NewTimeline(TL_ROTATE, bone);
                const std::string k = kind;
                bool ok;
                if (k == "rotate") {
                    ok = Keys(keys, t, kValue, kZero, 1, animation);
                } else if (k == "translate") {
                    t.kind = TL_TRANSLATE;
                    ok = Keys(keys, t, kXY, kZero, 2, animation);
                } else if (k == "scale") {
                    t.kind = TL_SCALE;
                    ok = Keys(keys, t, kXY, kOne, 2, animation);
                } else if (k == "shear") {
                    t.kind = TL_SHEAR;
                    ok = Keys(keys, t, kXY, kZero, 2, animation);
                } else {
                    // The timeline is dropped with a note, and the others of the same bone are
                    // still read.
                    skipped.insert("bone timelines \"" + k + "\"");
                    continue;
                }
                if (!ok) return false;
                animation.timelines.push_back(std::move(t));
            }
        }
        return true;
    }

    bool SlotTimelines(json_object* slots, Animation& animation) {
        if (slots == nullptr) return true;
        json_object_object_foreach(slots, slotName, timelines) {
            const int slot = data->FindSlot(slotName);
            if (slot < 0) return Fail(std::string("animation slot not found: ") + slotName);
            json_object_object_foreach(timelines, kind, keys) {
                const std::string k = kind;
                Timeline t = NewTimeline(TL_ATTACHMENT, slot);
                if (k == "attachment") {
                    for (size_t i = 0; i < Length(keys); ++i) {
                        json_object* key = json_object_array_get_idx(keys, i);
                        Key entry;
                        entry.time = Number(key, "time", 0);
                        // Marked as stepped, since one attachment cannot blend into the next.
                        entry.curve = 1;
                        if (entry.time > animation.duration) animation.duration = entry.time;
                        t.keys.push_back(entry);
                        // Pushed together with the key, because ApplyAnimation uses the key's
                        // index to find the name.
                        t.names.push_back(Text(key, "name"));
                    }
                } else if (k == "rgba") {
                    t.kind = TL_COLOUR;
                    // Reads times and curves only. The four values come from the hex colour of the
                    // same array entry below.
                    if (!Keys(keys, t, nullptr, nullptr, 0, animation)) return false;
                    for (size_t i = 0; i < t.keys.size(); ++i) {
                        Colour c;
                        const std::string hex = Text(json_object_array_get_idx(keys, i), "color", "ffffffff");
                        if (!ParseColour(hex, c, true)) return Fail("bad key colour: " + hex);
                        t.keys[i].value[0] = c.r, t.keys[i].value[1] = c.g, t.keys[i].value[2] = c.b,
                        t.keys[i].value[3] = c.a;
                    }
                } else if (k == "rgba2") {
                    t.kind = TL_COLOUR2;
                    if (!Keys(keys, t, nullptr, nullptr, 0, animation)) return false;
                    for (size_t i = 0; i < t.keys.size(); ++i) {
                        json_object* key = json_object_array_get_idx(keys, i);
                        Colour light, dark;
                        // A key without colours gets opaque white for light and black for dark,
                        // which has no alpha digits.
                        const std::string l = Text(key, "light", "ffffffff"), d = Text(key, "dark", "000000");
                        if (!ParseColour(l, light, true) || !ParseColour(d, dark, false))
                            return Fail("bad key colours: " + l + " " + d);
                        t.keys[i].value[0] = light.r, t.keys[i].value[1] = light.g, t.keys[i].value[2] = light.b,
                        t.keys[i].value[3] = light.a;
                        // Keeps darks as long as keys, which ApplyAnimation checks before it uses
                        // the timeline.
                        t.darks.push_back(dark);
                    }
                } else {
                    skipped.insert("slot timelines \"" + k + "\"");
                    continue;
                }
                animation.timelines.push_back(std::move(t));
            }
        }
        return true;
    }

    bool EventTimeline(json_object* events, Animation& animation) {
        // Leaves before hasEvents is set, so AnimationState::Update does not search this animation
        // for events.
        if (Length(events) == 0) return true;
        Timeline t = NewTimeline(TL_EVENT, 0);
        for (size_t i = 0; i < Length(events); ++i) {
            json_object* e = json_object_array_get_idx(events, i);
            const std::string name = Text(e, "name");
            int index = -1;
            // The search runs to the end, so of two events with one name the later is used.
            for (size_t d = 0; d < data->events.size(); ++d)
                if (data->events[d].name == name) index = static_cast<int>(d);
            if (index < 0) return Fail("event not found: " + name);
            const EventData& d = data->events[index];
            // A key overrides only what it names: with an event whose int is 5, a key without
            // "int" carries 5.
            EventKey key{Number(e, "time", 0), index, static_cast<int>(Number(e, "int", d.intValue)),
                         Number(e, "float", d.floatValue), Text(e, "string", d.stringValue.c_str())};
            if (key.time > animation.duration) animation.duration = key.time;
            t.events.push_back(key);
        }
        animation.timelines.push_back(std::move(t));
        animation.hasEvents = true;
        return true;
    }

    // Keys of whole draw orders: each key's offsets move the slots it names
    // (in slot order) by their offset; the others keep their order in the
    // places left.
    bool DrawOrderTimeline(json_object* keys, Animation& animation) {
        if (Length(keys) == 0) return true;
        Timeline t = NewTimeline(TL_DRAW_ORDER, 0);
        if (!Keys(keys, t, nullptr, nullptr, 0, animation)) return false;
        const int count = static_cast<int>(data->slots.size());
        for (size_t i = 0; i < t.keys.size(); ++i) {
            // An order is held until the next key, whatever curve the file gives.
            t.keys[i].curve = 1;
            json_object* offsets = Member(json_object_array_get_idx(keys, i), "offsets");
            std::vector<int> order;
            // A key without offsets stores an empty order, which ApplyAnimation reads as the
            // slots' own order.
            if (Length(offsets) > 0) {
                order.assign(count, -1);
                std::vector<int> unchanged;
                // The next slot not yet placed. It only moves forward, so each slot goes exactly
                // once either into unchanged or to a place of its own.
                int original = 0;
                for (size_t o = 0; o < Length(offsets); ++o) {
                    json_object* entry = json_object_array_get_idx(offsets, o);
                    const int slot = data->FindSlot(Text(entry, "slot"));
                    // An unknown slot is negative and a repeated one is already behind, so this
                    // one test turns away both, as well as slots listed out of order.
                    if (slot < original) return Fail("draw order slot missing or out of order in " + animation.name);
                    while (original != slot) unchanged.push_back(original++);
                    const double offset = Number(entry, "offset", 0);
                    const double place = original + offset;
                    // The place must lie in the list and still be free; two slots cannot be moved
                    // to the same one.
                    if (!(place >= 0 && place < count) || order[static_cast<int>(place)] != -1)
                        return Fail("draw order offset out of range in " + animation.name);
                    order[static_cast<int>(place)] = original++;
                }
                while (original < count) unchanged.push_back(original++);
                // Filled from the back, so popping the last unchanged slot keeps the rest in
                // order. With four slots and slot 0 moved by 2, order starts as -1 -1 0 -1,
                // unchanged is 1 2 3, and the result is 1 2 0 3.
                for (int p = count - 1; p >= 0; --p)
                    if (order[p] == -1) {
                        if (unchanged.empty()) return Fail("draw order offsets clash in " + animation.name);
                        order[p] = unchanged.back();
                        unchanged.pop_back();
                    }
            }
            t.orders.push_back(std::move(order));
        }
        animation.timelines.push_back(std::move(t));
        return true;
    }

    // Deform keys by skin, slot and attachment: each key's vertices (from its
    // offset, the rest 0) are added to the attachment's own.
    bool DeformTimelines(json_object* deform, Animation& animation) {
        // Needs the skins to be read already, because the timeline points at an attachment found
        // through its skin.
        if (deform == nullptr) return true;
        json_object_object_foreach(deform, skinName, slots) {
            const Skin* skin = data->FindSkin(skinName);
            if (skin == nullptr) return Fail(std::string("deform skin not found: ") + skinName);
            json_object_object_foreach(slots, slotName, attachments) {
                const int slot = data->FindSlot(slotName);
                if (slot < 0) return Fail(std::string("deform slot not found: ") + slotName);
                json_object_object_foreach(attachments, attachmentName, keys) {
                    const Attachment* at = skin->Find(slot, attachmentName);
                    // A region attachment has no vertex list of its own to move.
                    if (at == nullptr || at->kind == ATTACH_REGION)
                        return Fail(std::string("deform attachment not found: ") + attachmentName);
                    Timeline t = NewTimeline(TL_DEFORM, slot);
                    // ApplyAnimation compares this pointer with the slot's attachment, so the keys
                    // act only while that very attachment is shown.
                    t.attachment = at;
                    if (!Keys(keys, t, nullptr, nullptr, 0, animation)) return false;
                    for (size_t i = 0; i < t.keys.size(); ++i) {
                        json_object* key = json_object_array_get_idx(keys, i);
                        std::vector<float> deltas;
                        const double offset = Number(key, "offset", 0);
                        // The offset counts single numbers, not vertices. An attachment of 8
                        // numbers takes 2 deltas at offset 6 but not at offset 7.
                        if (!Floats(Member(key, "vertices"), deltas) || !(offset >= 0) ||
                            offset + deltas.size() > at->vertices.size())
                            return Fail(std::string("deform vertices past the attachment's: ") + attachmentName);
                        // Whole positions are stored rather than deltas, so every key has the
                        // attachment's full length and can be blended number by number. An offset
                        // of 2 with deltas 1 and -1 moves only the second vertex.
                        std::vector<float> vertices = at->vertices;
                        for (size_t d = 0; d < deltas.size(); ++d) vertices[static_cast<size_t>(offset) + d] += deltas[d];
                        t.vertices.push_back(std::move(vertices));
                    }
                    animation.timelines.push_back(std::move(t));
                }
            }
        }
        return true;
    }

    bool Animations(json_object* animations) {
        if (animations == nullptr) return true;
        json_object_object_foreach(animations, name, a) {
            Animation animation;
            animation.name = name;
            // Each step runs only if the one before it succeeded, and the animation joins data
            // only when all five did. Its duration has by then grown to the latest key of any
            // timeline.
            if (!BoneTimelines(Member(a, "bones"), animation) || !SlotTimelines(Member(a, "slots"), animation) ||
                !EventTimeline(Member(a, "events"), animation) || !DrawOrderTimeline(Member(a, "drawOrder"), animation) ||
                !DeformTimelines(Member(a, "deform"), animation))
                return false;
            for (const char* key : {"ik", "transform", "path", "attachments"})
                if (Member(a, key) != nullptr) skipped.insert(std::string("animation \"") + key + "\" timelines");
            data->animations.push_back(std::move(animation));
        }
        return true;
    }
};

}  // namespace

// The caller owns the result. The atlas must outlive it, because data keeps its address and
// attachments point at its regions; the regions must not be added to or moved either. On failure
// the result is null and error says why; warnings is written only on success.
SkeletonData* ReadSkeletonJson(const char* text, size_t length, const Atlas& atlas, std::string& error,
                               std::string& warnings) {
    json_tokener* tokener = json_tokener_new();
    if (tokener == nullptr) {
        error = "out of memory";
        return nullptr;
    }
    // The tokener stops after one complete value, so text behind it is ignored.
    json_object* root = json_tokener_parse_ex(tokener, text, static_cast<int>(length));
    // Read before the tokener is freed, as the error is kept in it. Text that ends in the middle
    // of a value does not report success and is refused below.
    const json_tokener_error parseError = json_tokener_get_error(tokener);
    json_tokener_free(tokener);
    if (root == nullptr || parseError != json_tokener_success || !json_object_is_type(root, json_type_object)) {
        if (root != nullptr) json_object_put(root);
        error = "Invalid JSON";
        return nullptr;
    }
    auto* data = new SkeletonData();
    data->atlas = &atlas;
    Reader reader{data, atlas, error, {}};
    // The chain stops at the first section that fails, so its message is the one left in error.
    const bool ok = reader.Bones(Member(root, "bones")) && reader.Slots(Member(root, "slots")) &&
                    reader.Skins(Member(root, "skins")) && reader.Events(Member(root, "events")) &&
                    reader.Animations(Member(root, "animations"));
    for (const char* key : {"ik", "transform", "path"})
        if (Length(Member(root, key)) > 0) reader.skipped.insert(std::string(key) + " constraints");
    // Everything kept was copied out of the tree, so it can go on both paths, before the result is
    // looked at.
    json_object_put(root);
    if (!ok) {
        delete data;
        return nullptr;
    }
    if (!reader.skipped.empty()) {
        warnings = "Skeleton: skipped";
        const char* separator = " ";
        // The set is sorted, so the same skeleton gives the same line each time.
        for (const std::string& s : reader.skipped) {
            warnings += separator + s;
            separator = ", ";
        }
        warnings += "\n";
    }
    return data;
}

}  // namespace Skel
