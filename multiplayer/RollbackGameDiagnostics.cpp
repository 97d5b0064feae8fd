// The state summary, the hex dump and the state diff.
#include "multiplayer/RollbackGameDiagnostics.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/CScriptRef.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Object/Object_Class.h"
#include "Files/Support/Support_Random.h"
#include "multiplayer/RollbackGameInput.h"
#include "multiplayer/RollbackGameStateBytes.h"

namespace {

// Prints serialized rollback states to the runner console, either one at a time as a summary with
// a hex dump, or two compared. Each entry point reads the bytes in their stored order: frame,
// room, instances, then input and random state. The instances are rebuilt as detached copies,
// which must be freed before returning. For a comparison, StateDiff walks the copies in pairs,
// from fixed fields into variables, arrays, structs and methods, and prints a line per difference.
// Nothing is returned, so the console output is the only result.
tagIConsole* Out() { return g_RunnerConsole; }

// Gives an empty string for an object without a name, so the result can go straight to a %s.
const char* ObjectName(const CInstance* instance) {
    const char* name = Object_GetName(instance->i_objectindex);
    return name != nullptr ? name : "";
}

// A NaN on either side counts as a difference, so a field that is NaN in both states is printed as
// well. Zero and negative zero count as equal.
bool FloatsDiffer(float a, float b) { return a != b || std::isnan(a) || std::isnan(b); }

// The comparison of one pair of instances and what they reach.
struct StateDiff {
    // Addresses already reached, from both states. One StateDiff serves all pairs of a comparison,
    // so the set also covers storage shared between instances. The addresses stay meaningful only
    // while both detached lists are alive.
    std::unordered_set<const void*> visited;
    // Position of the current pair in the instance lists, and below it the object name of the
    // first instance; DiffInstance sets both, and the printed lines use them.
    int32_t j = 0;
    const char* name = "";

    void Line(const char* label, uint32_t a, uint32_t b) {
        if (a != b) Out()->Output("Instance %d (%s) diff in %s: %u %u\n", j, name, label, a, b);
    }
    void LineInt(const char* label, int32_t a, int32_t b) {
        if (a != b) Out()->Output("Instance %d (%s) diff in %s: %d %d\n", j, name, label, a, b);
    }
    void LineFloat(const char* label, float a, float b) {
        if (FloatsDiffer(a, b)) Out()->Output("Instance %d (%s) diff in %s: %f %f\n", j, name, label, a, b);
    }

    // Gives the identity used for the visited set: the array or object itself when there is one,
    // otherwise the address of the value. Plain values and null references therefore count as seen
    // only if the same slot is reached twice.
    static const void* Storage(const RValue* v) {
        uint32_t kind = v->kind & KIND_MASK;
        if (kind == KIND_ARRAY && v->arr != nullptr) return v->arr;
        if (kind == KIND_OBJECT && v->obj != nullptr) return v->obj;
        return v;
    }

    // Walks both maps in slot order and compares the first used entry with the first, the second
    // with the second, and so on. It does not look variables up by key, so maps holding the same
    // variables in a different slot order are reported as differing ids. Both maps must be
    // non-null, which the callers check.
    void DiffMembers(const std::string& path, ZZObjectBase* a, ZZObjectBase* b) {
        ObjectMemberMap* ma = a->members;
        ObjectMemberMap* mb = b->members;
        uint32_t ia = 0, ib = 0;
        auto next = [](ObjectMemberMap* map, uint32_t& i) -> bool {
            while (i < map->Capacity() && map->EntryAt(i).hash == 0) ++i;
            // A hash of 0 marks an empty slot. The index stops on the next used slot, and false
            // means the map has no more entries.
            return i < map->Capacity();
        };
        bool any = false;
        while (true) {
            bool hasA = next(ma, ia), hasB = next(mb, ib);
            if (!hasA && !hasB) return;
            if (hasA != hasB) {
                if (any)
                    Out()->Output(
                        "Diff in number of hashmap elements [%d]: orig iter state: %u rollback iter state: %u\n", j,
                        hasA ? 1u : 0u, hasB ? 1u : 0u);
                return;
            }
            any = true;
            ObjectMemberMap::Entry ea = ma->EntryAt(ia), eb = mb->EntryAt(ib);
            const char* variable = Variable_GetName(vm::SCOPE_SELF, ea.key);
            // The path grows with the depth. A variable hp inside a struct stats of an instance is
            // shown as varMap.stats.varMap.hp. A variable without a name leaves the path ending in
            // a dot.
            std::string entryPath = path + "." + (variable != nullptr ? variable : "");
            if (ea.key == eb.key)
                DiffValues(entryPath, ea.value, eb.value);
            else
                Out()->Output("Instance %d (%s) diff in variable ids %s: %d %d\n", j, name, entryPath.c_str(), ea.key,
                              eb.key);
            // Both indices must step past the entry just compared, or the search would find the
            // same slots again.
            ++ia;
            ++ib;
        }
    }

    // Compares the full kind first, including bits outside KIND_MASK, so the switch below can rely
    // on both values having the same type.
    void DiffValues(const std::string& path, const RValue* a, const RValue* b) {
        if (a->kind != b->kind) {
            Out()->Output("Instance %d (%s) diff in kind of rvalues of %s: %d %d\n", j, name, path.c_str(),
                          static_cast<int32_t>(a->kind), static_cast<int32_t>(b->kind));
            return;
        }
        // Arrays and structs are known by their storage, so that one shared
        // by two variables is compared once.
        bool seenA = !visited.insert(Storage(a)).second;
        // Both inserts must run before either result is tested, so that the set records the two
        // sides equally. If both were seen, they were handled before, and this also ends the walk
        // through structs that refer to themselves. If only one was seen, the two states share
        // their storage differently.
        bool seenB = !visited.insert(Storage(b)).second;
        if (seenA && seenB) return;
        if (seenA != seenB) {
            Out()->Output("Instance %d (%s) diff in graph structure: orig instance seen: %u rollback instance seens: %u\n",
                          j, name, seenA ? 1u : 0u, seenB ? 1u : 0u);
            return;
        }
        const char* label = path.c_str();
        switch (a->kind & KIND_MASK) {
            case KIND_NUMBER: {
                // Numbers are compared as floats, so differences below float precision are not
                // printed: 16777217 and 16777216 both become 16777216.
                float fa = static_cast<float>(a->real), fb = static_cast<float>(b->real);
                if (FloatsDiffer(fa, fb)) Out()->Output("Instance %d (%s) diff in %s: %f %f\n", j, name, label, fa, fb);
                break;
            }
            case KIND_STRING: {
                const char* ta = SharedString_Text(a->str);
                const char* tb = SharedString_Text(b->str);
                if (strcmp(ta, tb) != 0) Out()->Output("Instance %d (%s) diff in %s: %s %s\n", j, name, label, ta, tb);
                break;
            }
            case KIND_INT32:
                LineInt(label, a->v32, b->v32);
                break;
            case KIND_BOOL:
                // A bool keeps its value in the real field, so it is converted from there and not
                // read from v32.
                LineInt(label, static_cast<int32_t>(a->real), static_cast<int32_t>(b->real));
                break;
            case KIND_PTR:
            case KIND_INT64:
            case KIND_REF:
                // These kinds are compared by their raw 64 bits; what a pointer or reference leads
                // to is not followed.
                if (a->v64 != b->v64)
                    Out()->Output("Instance %d (%s) diff in %s: %lu %lu\n", j, name, label,
                                  static_cast<unsigned long>(a->v64), static_cast<unsigned long>(b->v64));
                break;
            case KIND_ARRAY:
                DiffArrays(path, a, b);
                break;
            case KIND_OBJECT:
                DiffObjects(path, a->obj, b->obj);
                break;
            // These kinds carry no value to compare, and the equal kind was already established.
            case KIND_UNDEFINED:
            case KIND_NULL:
                break;
            default:
                RuntimeError_Report("Type unknown\n");
                break;
        }
    }

    // Elements are compared only when the lengths match; otherwise one line gives both lengths and
    // the contents are skipped. An element's path gets its index, as in varMap.list[2]. Two null
    // arrays are equal.
    void DiffArrays(const std::string& path, const RValue* a, const RValue* b) {
        RValueArray* ra = a->arr;
        RValueArray* rb = b->arr;
        if (ra != nullptr && rb != nullptr) {
            if (ra->length != rb->length) {
                Out()->Output("Instance %d (%s) diff in %s array lengths: %d %d\n", j, name, path.c_str(), ra->length,
                              rb->length);
                return;
            }
            for (int32_t i = 0; i < ra->length; ++i)
                DiffValues(path + "[" + std::to_string(i) + "]", &ra->items[i], &rb->items[i]);
        } else if ((ra == nullptr) != (rb == nullptr)) {
            Out()->Output("Instance %d (%s) diff in %s arrays: %d %d\n", j, name, path.c_str(), ra != nullptr ? 1 : 0,
                          rb != nullptr ? 1 : 0);
        }
    }

    // Expects the path of the value that holds the objects. Different object kinds end the
    // comparison, because what follows reads both sides as the same type.
    void DiffObjects(const std::string& path, ZZObjectBase* a, ZZObjectBase* b) {
        if (a != nullptr && b != nullptr) {
            if (a->objectKind != b->objectKind) {
                Out()->Output("Instance %d (%s) diff in %s kind: %u %u\n", j, name, path.c_str(),
                              static_cast<uint32_t>(a->objectKind), static_cast<uint32_t>(b->objectKind));
                return;
            }
            // Instances are compared by their own records, not through references.
            if (a->objectKind == OBJKIND_INSTANCE) return;
            // A method also carries the value it is bound to, which is compared under the same
            // path before the method's own members.
            if (a->objectKind == OBJKIND_METHOD) DiffValues(path, &AsMethod(a)->boundSelf, &AsMethod(b)->boundSelf);
            if (a->members != nullptr && b->members != nullptr)
                DiffMembers(path + ".varMap", a, b);
            else if ((a->members == nullptr) != (b->members == nullptr))
                Out()->Output("Instance %d (%s) diff in %s obj varmaps: 0x%x 0x%x\n", j, name, path.c_str(),
                              a->members != nullptr ? 1u : 0u, b->members != nullptr ? 1u : 0u);
        } else if ((a == nullptr) != (b == nullptr)) {
            Out()->Output("Instance %d (%s) diff in %s ojbs: %d %d\n", j, name, path.c_str(), a != nullptr ? 1 : 0,
                          b != nullptr ? 1 : 0);
        }
    }

    // Compares two instances field by field, always in the same order, then their variables. The
    // name comes from the first instance, so lines still carry it when the object index differs.
    void DiffInstance(int32_t position, CInstance* a, CInstance* b) {
        j = position;
        name = ObjectName(a);
        Line("m_Instflags", a->m_Instflags, b->m_Instflags);
        LineInt("i_objectindex", a->i_objectindex, b->i_objectindex);
        LineInt("i_spriteindex", a->i_spriteindex, b->i_spriteindex);
        struct FloatField {
            const char* label;
            // A pointer to member lets one loop read the same field from both instances. To cover
            // another float field, add a row with its label.
            float CInstance::*field;
        };
        static const FloatField kFirst[] = {
            {"i_imageindex", &CInstance::i_imageindex}, {"i_imagespeed", &CInstance::i_imagespeed},
            {"i_imagescalex", &CInstance::i_imagescalex}, {"i_imagescaley", &CInstance::i_imagescaley},
            {"i_imageangle", &CInstance::i_imageangle}, {"i_imagealpha", &CInstance::i_imagealpha},
        };
        for (const FloatField& f : kFirst) LineFloat(f.label, a->*f.field, b->*f.field);
        Line("i_imageblend", a->i_imageblend, b->i_imageblend);
        LineInt("i_maskindex", a->i_maskindex, b->i_maskindex);
        static const FloatField kSecond[] = {
            {"i_depth", &CInstance::i_depth},         {"i_x", &CInstance::i_x},
            {"i_y", &CInstance::i_y},                 {"i_xstart", &CInstance::i_xstart},
            {"i_ystart", &CInstance::i_ystart},       {"i_xprevious", &CInstance::i_xprevious},
            {"i_yprevious", &CInstance::i_yprevious}, {"i_direction", &CInstance::i_direction},
            {"i_speed", &CInstance::i_speed},         {"i_friction", &CInstance::i_friction},
            {"i_gravitydir", &CInstance::i_gravitydir}, {"i_gravity", &CInstance::i_gravity},
            {"i_hspeed", &CInstance::i_hspeed},       {"i_vspeed", &CInstance::i_vspeed},
        };
        for (const FloatField& f : kSecond) LineFloat(f.label, a->*f.field, b->*f.field);
        static const char* const kBox[] = {"i_bbox.left", "i_bbox.right", "i_bbox.top", "i_bbox.bottom"};
        // The box is stored as left, top, right, bottom, while the labels run left, right, top,
        // bottom. Label 1, right, therefore reads element 2, and label 2, top, reads element 1.
        static const int kSide[] = {0, 2, 1, 3};
        for (int k = 0; k < 4; ++k) LineFloat(kBox[k], a->i_bbox[kSide[k]], b->i_bbox[kSide[k]]);
        // This bit is also part of m_Instflags above, so a difference in it alone prints two
        // lines.
        LineInt("persistent", (a->m_Instflags & INSTFLAG_PERSISTENT) != 0, (b->m_Instflags & INSTFLAG_PERSISTENT) != 0);
        // All twelve alarms share one label, so the line shows the two values but not which alarm
        // differs.
        for (int32_t i = 0; i < 12; ++i) LineInt("timer[]", a->GetAlarm(i), b->GetAlarm(i));
        // The path and timeline record is optional. Its fields are compared when both instances
        // have one, a record on one side only is reported, and none on either side is equal.
        if (a->pPath != nullptr && b->pPath != nullptr) {
            const InstancePathTimeline& pa = *a->pPath;
            const InstancePathTimeline& pb = *b->pPath;
            LineInt("pPath->i_pathindex", pa.i_pathindex, pb.i_pathindex);
            LineFloat("pPath->i_pathposition", pa.i_pathposition, pb.i_pathposition);
            LineFloat("pPath->i_pathpositionprevious", pa.i_pathpositionprevious, pb.i_pathpositionprevious);
            LineFloat("pPath->i_pathspeed", pa.i_pathspeed, pb.i_pathspeed);
            LineFloat("pPath->i_pathscale", pa.i_pathscale, pb.i_pathscale);
            LineFloat("pPath->i_pathorientation", pa.i_pathorientation, pb.i_pathorientation);
            LineInt("pPath->i_pathend", pa.i_pathend, pb.i_pathend);
            LineFloat("pPath->i_pathxstart", pa.i_pathxstart, pb.i_pathxstart);
            LineFloat("pPath->i_pathystart", pa.i_pathystart, pb.i_pathystart);
            LineInt("pPath->i_timelineindex", pa.i_timelineindex, pb.i_timelineindex);
            LineFloat("pPath->i_timelineprevposition", pa.i_timelineprevposition, pb.i_timelineprevposition);
            LineFloat("pPath->i_timelineposition", pa.i_timelineposition, pb.i_timelineposition);
            LineFloat("pPath->i_timelinespeed", pa.i_timelinespeed, pb.i_timelinespeed);
        } else if ((a->pPath == nullptr) != (b->pPath == nullptr)) {
            Out()->Output("Diff in paths %d: orig path exists: %d rollback path exists: %d\n", j,
                          a->pPath != nullptr ? 1 : 0, b->pPath != nullptr ? 1 : 0);
        }
        LineInt("m_nMouseOver", a->m_nMouseOver, b->m_nMouseOver);
        LineFloat("i_lastImageNumber", a->i_lastImageNumber, b->i_lastImageNumber);
        // The same rule holds for the variable maps: both are walked, one alone is reported, and
        // none on either side prints nothing.
        if (a->members != nullptr && b->members != nullptr)
            DiffMembers("varMap", a, b);
        else if ((a->members == nullptr) != (b->members == nullptr))
            Out()->Output("Diff in varMaps [%d]: orig varMap exists: %u rollback varMap exists: %u\n", j,
                          a->members != nullptr ? 1u : 0u, b->members != nullptr ? 1u : 0u);
    }
};

}  // namespace

// The reads must follow the layout of the saved state exactly, since each starts where the last
// one stopped. A negative size is treated as an empty input for the reader, though the printed
// size is the one passed in.
void Rollback_LogStateSummary(const uint8_t* state, int32_t size) {
    StateBytesReader in(state, size > 0 ? static_cast<size_t>(size) : 0);
    uint64_t frame = in.U64();
    int32_t room = in.S32();
    Out()->Output("** state summary **\n");
    Out()->Output("current frame: %d, current room: %d\n", static_cast<int32_t>(frame), room);
    Out()->Output("size: %d bytes\n\n", size);
    std::vector<CInstance*> instances;
    // The reader has to pass over all instances to reach the input bytes, so this step is needed
    // even apart from the list it prints.
    Rollback_ReadDetachedInstances(in, instances);
    Out()->Output("number of instances: %d\n", static_cast<int32_t>(instances.size()));
    for (CInstance* instance : instances)
        Out()->Output("- %s, x: %4f, y: %4f\n", ObjectName(instance), instance->i_x, instance->i_y);
    Out()->Output("\n");
    // The length of the input block is taken from the current input definition, not from the
    // state. A state saved under another definition would shift the random state read after it.
    size_t inputBytes = RollbackInput_PreviousAll().size();
    Out()->Output("\ninput data:\n");
    for (size_t i = 0; i < inputBytes; ++i) Out()->Output("%02x ", in.U8());
    Out()->Output("\n");
    RandomState random;
    // Copied as raw bytes, so the state must hold a RandomState of exactly this layout.
    in.Raw(&random, sizeof random);
    Out()->Output("random state:\n");
    Out()->Output("seed: %d\n", static_cast<int32_t>(random.seed));
    Out()->Output("index: %d\n", static_cast<int32_t>(random.index));
    Out()->Output("state: ");
    for (uint32_t word : random.state) Out()->Output("%04x ", word);
    Out()->Output("\n");
    // The detached instances belong to this function, and their names and positions are no longer
    // needed.
    Rollback_FreeDetached(instances);
}

// Prints the summary first and then every byte in hex. A size of 0 or less prints no bytes.
void Rollback_LogState(const uint8_t* state, int32_t size) {
    Out()->Output("--------------------------\n");
    Rollback_LogStateSummary(state, size);
    Out()->Output("\n");
    for (int32_t i = 0; i < size; ++i) {
        Out()->Output("%02x ", state[i]);
        // Breaks the line after each 32 bytes: the byte at index 31 ends the first row, the one at
        // 63 the second.
        if ((i + 1) % 32 == 0) Out()->Output("\n");
    }
    Out()->Output("\n--------------------------\n");
}

// Compares the raw bytes first, then the parts that can be named. Input and random state are not
// broken down, so a difference found only there shows just as the byte position.
void Rollback_DiffStates(const uint8_t* a, int32_t sizeA, const uint8_t* b, int32_t sizeB) {
    Out()->Output("============= Diff =============\n");
    int32_t shorter = sizeA < sizeB ? sizeA : sizeB;
    int32_t at = 0;
    while (at < shorter && a[at] == b[at]) ++at;
    // The position is the index of the first differing byte. If one state is the beginning of the
    // other, it is the shorter length: sizes 100 and 120 with the first 100 bytes equal give 100.
    // Two identical states give their full size.
    Out()->Output("Diff at byte position %d\n", at);
    StateBytesReader ina(a, sizeA > 0 ? static_cast<size_t>(sizeA) : 0);
    StateBytesReader inb(b, sizeB > 0 ? static_cast<size_t>(sizeB) : 0);
    uint64_t frameA = ina.U64(), frameB = inb.U64();
    // The room numbers are read only to move both readers on to the instances; they are not
    // compared.
    ina.S32();
    inb.S32();
    if (frameA != frameB)
        Out()->Output("Diff in current frame: base: %llu rollback: %llu\n", static_cast<unsigned long long>(frameA),
                      static_cast<unsigned long long>(frameB));
    if (sizeA != sizeB) Out()->Output("Diff in state len: base: %d rollback: %d\n", sizeA, sizeB);
    std::vector<CInstance*> listA, listB;
    Rollback_ReadDetachedInstances(ina, listA);
    Rollback_ReadDetachedInstances(inb, listB);
    // Instances are paired by their place in the lists, which makes sense only for equal counts.
    // Otherwise the counts alone are printed.
    if (listA.size() != listB.size()) {
        Out()->Output("Diff in number of instances: %d != %d\n", static_cast<int32_t>(listA.size()),
                      static_cast<int32_t>(listB.size()));
    } else {
        StateDiff diff;
        for (size_t k = 0; k < listA.size(); ++k) diff.DiffInstance(static_cast<int32_t>(k), listA[k], listB[k]);
    }
    // Freed only after the last pair, because the visited set compares addresses and memory reused
    // in between could look already seen.
    Rollback_FreeDetached(listA);
    Rollback_FreeDetached(listB);
    Out()->Output("=========== End Diff ===========\n");
}
