#pragma once
// What the array built-in files share: result arrays, owner switching,
// calls of a callback with an item, and the walk of a resolved range.
#include <cstdint>

#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/JSThrow.h"
#include "Files/Code/MethodCallback.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Function/CoreLibrary.h"

// The result becomes a new empty array owned by the code now running.
RValueArray* ArrayResult_New(RValue& result);

// Runs with CurrentArrayOwner set to an array's owner, so the writes of the
// scope change that array in place; restored however the scope ends.
class ArrayOwnerScope {
public:
    explicit ArrayOwnerScope(int64_t owner) : m_saved(CurrentArrayOwner) { CurrentArrayOwner = owner; }
    ~ArrayOwnerScope() { CurrentArrayOwner = m_saved; }
    ArrayOwnerScope(const ArrayOwnerScope&) = delete;
    ArrayOwnerScope& operator=(const ArrayOwnerScope&) = delete;

private:
    int64_t m_saved;
};

// The array position of walk step k.
inline int32_t ArrayRange_At(const ArrayRange& range, int32_t k) { return range.start + k * range.step; }

// The range of the optional offset and count at argument positions
// offsetIndex and offsetIndex + 1 (omitted: 0 and the whole length).
ArrayRange ArrayRange_FromArgs(int argc, RValue* args, int offsetIndex, int32_t length);

// A callback's call with (item, index); the answer (treated as empty)
// receives its value. False once the call has thrown. In line in the walks,
// which call it for every item.
inline bool Callback_CallOnItem(MethodCallback& callback, const RValue* item, int32_t index, RValue* answer) {
    RValue position;
    RValue_InitReal(&position, index);
    const RValue* callArgs[2] = {item, &position};
    return callback.Call(answer, 2, callArgs);
}
// The callback's truth (numbers above 0.5) for (item, index); false with
// *ok false once it has thrown.
inline bool Callback_Test(MethodCallback& callback, const RValue* item, int32_t index, bool* ok) {
    RValue answer;
    *ok = Callback_CallOnItem(callback, item, index, &answer);
    bool truth = *ok && RValue_ToBool(&answer);
    RValue_Free(&answer);
    return truth;
}
