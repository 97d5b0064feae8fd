#pragma once
// Code the debugger compiled, for a watch or a breakpoint's condition: read
// from a request with its names bound, checked, and run in the context of
// the stopped frame.
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Code/ErrorState.h"

class DebugRequest;
class DebugReply;
class ZZObjectBase;
struct RValue;
struct VMExecFrame;

// The debugger running game code for itself, for the object's lifetime:
// breakpoints it meets are passed over and the step or stop asked for
// waits (Debug_Evaluating); it runs apart from the stopped frames, so a
// throw it does not catch is never caught by the game's try blocks, and a
// throw it leaves behind is dropped; errors are only noted, bad variable
// references ignored. Everything is as it was afterwards.
class DebugEvaluation {
public:
    DebugEvaluation();
    ~DebugEvaluation();
    DebugEvaluation(const DebugEvaluation&) = delete;
    DebugEvaluation& operator=(const DebugEvaluation&) = delete;
    // Whether an error was reported inside.
    bool Raised() const { return m_probe.Raised(); }

private:
    ErrorProbe m_probe;
    VMExecFrame* m_frame;
    int32_t m_stepMode;
    bool m_stopRequest;
    bool m_ignoreBadReferences;
    bool m_throwIdle;
};

struct DebugCompiledCode {
    std::vector<uint32_t> words;        // the code with its fix-ups applied
    std::vector<std::string> strings;   // what push type 7 pushes, by index
    bool namesFound = true;             // every variable name was known
    bool sound = true;                  // fix-ups and branches inside the code
};

// Whose code it is: a watch and a condition put function ids in different
// words of their references.
enum class DebugCodeUse { Watch, Condition };

// Reads one blob (text, code, variable and function references, strings,
// string pushes) and binds it; false when the request is short. A blob
// whose fix-ups or branches lie outside its code is read whole but not
// `sound`, and never runs.
bool Debug_ReadCompiledCode(DebugRequest& request, DebugCodeUse use, DebugCompiledCode* out);
// Runs sound code in the stopped frame's context (its self, other and
// locals; the global object without a frame); false, with nothing in
// `result`, when it raised a runtime error. Errors are only noted meanwhile.
bool Debug_EvaluateCode(const DebugCompiledCode& code, RValue* result);
// Command 10: per watch its id and value, "Unable to evaluate" for one
// that names an unknown variable, is not sound or fails.
void Debug_WriteWatches(DebugReply& reply, DebugRequest& request);
// Whether a breakpoint's condition (the blob's bytes as command 9 sent it)
// asks for a stop: its value above 0.5, or an error raised.
bool Debug_ConditionHolds(const uint8_t* blob, uint32_t size);
// A member's value as a whole-value read with `self` as self gives it: an
// accessor's getter or a property's runs (as the debugger's own code, see
// DebugEvaluation), any other value is copied. `out` (treated as empty)
// receives its own copy; false, with `out` undefined or as the read left
// it, when the getter failed.
bool Debug_ReadMember(ZZObjectBase* self, const RValue* member, RValue* out);
