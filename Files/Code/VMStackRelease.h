#pragma once
// Releasing the items that a caught throw leaves on the VM stack, given
// their shape: strings and values own references; numbers, with-block
// states and call markers own nothing.
#include <cstdint>

#include "Files/Code/VMStackShape.h"

// The items of `types` (oldest first) fill [top, base) of the stack, the
// newest at `top`; the ones lying below `limit` (between `top` and `limit`)
// are released. Nothing is released, and false returned, when the items do
// not fill the range exactly or `limit` falls inside an item.
bool VMStack_ReleaseItems(uint8_t* top, uint8_t* base, uint8_t* limit, const VMShape& types);

// The same for the part of the stack of the function a throw came from, as
// the handler of the instruction that raised it left it (`top`). Handlers
// that raise may have taken some of their operands off, or completed with
// their result; the one layout that fills the range is released. When
// several fit and differ, or none fits, nothing is released (a leak is
// preferred to a double release). `word` is the instruction word. A null
// `top` stands for a native exception out of the handler, which leaves the
// operands in place: the stack top is then where they begin.
bool VMStack_ReleaseAtThrow(const VMShapeStep& step, uint32_t word, uint8_t* top, uint8_t* base, uint8_t* limit);
