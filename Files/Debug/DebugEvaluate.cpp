#include "Files/Debug/DebugEvaluate.h"

#include <cstring>

#include "Files/Code/Builtin.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/ErrorState.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/JSThrow.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueProperty.h"
#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMDebugInfo.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Code/VM_Variables.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Debug/Debug.h"
#include "Files/Debug/DebugInspect.h"
#include "Files/Debug/DebugWire.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/MemoryManager.h"

namespace {

// The push word a string push's index follows: push, type 7, with its
// extra word.
constexpr uint32_t kEvalDebugStringPush = 0xC0070000u;
// A watch entry's least bytes: its id, the text's length and the code's
// size, and the four list counts.
constexpr int64_t kEvalLeastWatchBytes = 4 * 7;

// Whether a 32-bit word at byte `at` lies inside code of `size` bytes.
bool EvalWordInside(int64_t at, uint32_t size) { return at >= 0 && at % 4 == 0 && at + 4 <= size; }

// Every instruction inside the code, every branch onto an instruction or
// the code's end.
bool EvalBranchesInside(const std::vector<uint32_t>& words, uint32_t size) {
    std::vector<bool> starts(words.size() + 1, false);
    std::vector<int64_t> targets;
    for (int64_t pos = 0; pos < size;) {
        const uint32_t word = words[static_cast<size_t>(pos / 4)];
        starts[static_cast<size_t>(pos / 4)] = true;
        const uint8_t opcode = vm::OpcodeOf(word);
        if (opcode == vm::OP_B || opcode == vm::OP_BT || opcode == vm::OP_BF)
            targets.push_back(pos + 4ll * vm::BranchOffsetOf(word));
        pos += vm::InstructionLength(word);
        if (pos > size) return false;
    }
    starts[words.size()] = true;
    for (int64_t target : targets)
        if (target < 0 || target > size || target % 4 != 0 || !starts[static_cast<size_t>(target / 4)]) return false;
    return true;
}

struct EvalStrings {
    explicit EvalStrings(const std::vector<std::string>& texts) {
        for (const std::string& text : texts) records.push_back(SharedString_Create(text.c_str()));
        VMDebug_SetDebuggerStrings(records.data(), static_cast<uint32_t>(records.size()));
    }
    ~EvalStrings() {
        VMDebug_SetDebuggerStrings(nullptr, 0);
        for (SharedString* record : records)
            if (record != nullptr) SharedString_Release(record);
    }
    EvalStrings(const EvalStrings&) = delete;
    EvalStrings& operator=(const EvalStrings&) = delete;
    std::vector<SharedString*> records;
};

void EvalWriteUnable(DebugReply& reply) {
    RValue text;
    RValue_InitString(&text, "Unable to evaluate");
    Debug_WriteValue(reply, &text);
    RValue_Free(&text);
}

}  // namespace

bool Debug_ReadCompiledCode(DebugRequest& request, DebugCodeUse use, DebugCompiledCode* out) {
    request.ReadString();
    const uint32_t size = request.ReadU32();
    if (request.IsShort() || static_cast<int64_t>(size) > request.Remaining()) {
        request.Skip(request.Remaining() + 1);
        return false;
    }
    out->words.assign(size / 4, 0);
    for (uint32_t& word : out->words) word = request.ReadU32();
    if (size % 4 != 0) {
        request.Skip(size % 4);
        out->sound = false;
    }
    const uint32_t variables = request.Bounded(request.ReadU32(), 8);
    for (uint32_t i = 0; i < variables && !request.IsShort(); ++i) {
        const std::string name = request.ReadString();
        const uint32_t uses = request.Bounded(request.ReadU32(), 8);
        for (uint32_t j = 0; j < uses && !request.IsShort(); ++j) {
            const int32_t kind = request.ReadS32();
            const int64_t at = static_cast<int64_t>(request.ReadU32()) + 4;
            if (request.IsShort()) break;
            const int32_t id = Variable_FindForDebugger(name.c_str(), kind);
            if (id == -1) out->namesFound = false;
            if (!EvalWordInside(at, size)) {
                out->sound = false;
                continue;
            }
            uint32_t& word = out->words[static_cast<size_t>(at / 4)];
            word = (word & 0xF8000000u) | (static_cast<uint32_t>(id) & 0x07FFFFFFu);
        }
    }
    const uint32_t functions = request.Bounded(request.ReadU32(), 8);
    for (uint32_t i = 0; i < functions && !request.IsShort(); ++i) {
        const std::string name = request.ReadString();
        const uint32_t uses = request.Bounded(request.ReadU32(), 4);
        int32_t id = -1;
        if (!request.IsShort() && !Code_FindFunctionId(name.c_str(), &id)) id = -1;
        for (uint32_t j = 0; j < uses && !request.IsShort(); ++j) {
            const int64_t at = static_cast<int64_t>(request.ReadU32()) + (use == DebugCodeUse::Condition ? 4 : 0);
            if (request.IsShort()) break;
            if (!EvalWordInside(at, size)) {
                out->sound = false;
                continue;
            }
            out->words[static_cast<size_t>(at / 4)] = static_cast<uint32_t>(id);
        }
    }
    const uint32_t strings = request.Bounded(request.ReadU32(), 4);
    for (uint32_t i = 0; i < strings && !request.IsShort(); ++i) out->strings.push_back(request.ReadString());
    const uint32_t pushes = request.Bounded(request.ReadU32(), 4);
    for (uint32_t i = 0; i < pushes && !request.IsShort(); ++i) {
        const int64_t at = static_cast<int64_t>(request.ReadU32()) - 4;
        if (request.IsShort()) break;
        if (!EvalWordInside(at, size) || at + 8 > size) {
            out->sound = false;
            continue;
        }
        out->words[static_cast<size_t>(at / 4)] = kEvalDebugStringPush;
    }
    if (request.IsShort()) return false;
    if (out->sound) out->sound = EvalBranchesInside(out->words, size);
    return true;
}

int32_t g_DebuggerEvaluating = 0;

DebugEvaluation::DebugEvaluation()
    : m_frame(g_VMCurrentFrame),
      m_stepMode(g_DebugStepState.mode),
      m_stopRequest(g_DebugStepState.stopRequest),
      m_ignoreBadReferences(IgnoreBadReferences),
      m_throwIdle(!g_JSThrow.inFlight && !g_JSThrow.resume) {
    ++g_DebuggerEvaluating;
    g_DebugStepState.mode = -1;
    g_DebugStepState.stopRequest = false;
    IgnoreBadReferences = true;
    // The code's frames are outermost: a throw looks for try blocks in them
    // alone.
    g_VMCurrentFrame = nullptr;
}

DebugEvaluation::~DebugEvaluation() {
    if (m_throwIdle && (g_JSThrow.inFlight || g_JSThrow.resume)) JS_ResetThrowState();
    g_VMCurrentFrame = m_frame;
    IgnoreBadReferences = m_ignoreBadReferences;
    g_DebugStepState.mode = m_stepMode;
    g_DebugStepState.stopRequest = m_stopRequest;
    --g_DebuggerEvaluating;
}

bool Debug_EvaluateCode(const DebugCompiledCode& code, RValue* result) {
    RValue_InitUnset(result);
    if (!code.sound || code.words.empty()) return false;
    VMExecFrame* frame = g_VMCurrentFrame;
    auto* global = reinterpret_cast<CInstance*>(GlobalObject);
    CInstance* self = frame != nullptr ? frame->self : global;
    CInstance* other = frame != nullptr ? frame->other : global;
    const size_t bytes = code.words.size() * 4;
    auto* words = static_cast<uint32_t*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, false));
    if (words == nullptr) return false;
    std::memcpy(words, code.words.data(), bytes);
    auto* unit = new CCode(0x7FFFFFF, 0);
    unit->codeBuffer = new VMBuffer(words, static_cast<int32_t>(bytes), 1, 0, true);
    unit->name = "watch";
    // Without a stopped frame the code gets locals of its own for the run.
    unit->locals = 1;

    bool failed = false;
    {
        EvalStrings strings(code.strings);
        DebugEvaluation evaluation;
        RValue value;
        RValue_InitUnset(&value);
        try {
            VM_ExecuteCode(unit, self, other, &value, frame != nullptr ? frame->locals : nullptr, 0, nullptr);
        } catch (const ZZQXNException&) {
            failed = true;
        }
        failed = failed || evaluation.Raised();
        if (failed) RValue_Free(&value);
        else std::memcpy(result, &value, sizeof value);
    }
    delete unit;
    return !failed;
}

bool Debug_ReadMember(ZZObjectBase* self, const RValue* member, RValue* out) {
    RValue_InitUndefined(out);
    const bool accessor = JS_IsAccessorValue(member);
    if (!accessor && !RValue_HoldsProperty(member)) {
        RValue_CopyInto(out, member);
        return true;
    }
    // The getter may change the member it came from.
    RValue held = *member;
    GCTempRoot selfRoot(self);
    GCTempRoot heldRoot(held.obj);
    DebugEvaluation evaluation;
    bool failed = false;
    try {
        if (accessor) {
            failed = JS_Accessor_CallGetter(self, out, &held) != JS_OK;
        } else {
            Array_AccessElement(out, &held, reinterpret_cast<CInstance*>(self), NO_INDEX, false, false);
        }
    } catch (const ZZQXNException&) {
        failed = true;
    }
    return !failed && !evaluation.Raised();
}

void Debug_WriteWatches(DebugReply& reply, DebugRequest& request) {
    const uint32_t count = request.Bounded(request.ReadU32(), kEvalLeastWatchBytes);
    reply.WriteU32(count);
    for (uint32_t i = 0; i < count && !request.IsShort(); ++i) {
        const uint32_t id = request.ReadU32();
        DebugCompiledCode code;
        if (!Debug_ReadCompiledCode(request, DebugCodeUse::Watch, &code)) return;
        reply.WriteU32(id);
        RValue value;
        if (code.namesFound && Debug_EvaluateCode(code, &value)) {
            Debug_WriteValue(reply, &value);
            RValue_Free(&value);
        } else {
            EvalWriteUnable(reply);
        }
    }
}

bool Debug_ConditionHolds(const uint8_t* blob, uint32_t size) {
    DebugRequest request(blob, size);
    DebugCompiledCode code;
    // A condition that cannot be read or run stops, as one that fails does.
    if (!Debug_ReadCompiledCode(request, DebugCodeUse::Condition, &code)) return true;
    RValue value;
    if (!Debug_EvaluateCode(code, &value)) return true;
    double payload = 0;
    std::memcpy(&payload, &value, sizeof payload);
    RValue_Free(&value);
    return payload > 0.5;
}
