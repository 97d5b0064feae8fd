// Virtual-key built-ins: placing a key rectangle (in GUI coordinates) that
// drives a key code, and deleting, showing and hiding it by its handle, the
// slot number + 1.
#include "Files/Function/Function_Input.h"

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RuntimeError.h"
#include "Files/IO/InputVirtualKeys.h"

namespace {

// The slot a handle names, or -1 after reporting the handle.
int SlotOfHandle(RValue* args) {
    const int32_t handle = Arg_GetInt32(args, 0);
    if (g_VirtualKeys == nullptr || handle < 1 || handle > VIRTUAL_KEY_COUNT) {
        RuntimeError_Report("Illegal virtual key handle");
        return -1;
    }
    return handle - 1;
}

void F_VirtualKeyAdd(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const int32_t x = Arg_GetInt32(args, 0);
    const int32_t y = Arg_GetInt32(args, 1);
    const int32_t w = Arg_GetInt32(args, 2);
    const int32_t h = Arg_GetInt32(args, 3);
    const int32_t keyCode = Arg_GetInt32(args, 4);
    const int slot = IO_VirtualKeyAlloc();
    if (slot < 0) {
        RValue_InitReal(&result, -1);
        return;
    }
    VirtualKey& key = g_VirtualKeys[slot];
    key.left = x;
    key.top = y;
    key.width = w;
    key.height = h;
    // Unsigned sums: a rectangle reaching past the int32 range wraps rather
    // than overflowing.
    key.right = static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(w));
    key.bottom = static_cast<int32_t>(static_cast<uint32_t>(y) + static_cast<uint32_t>(h));
    key.keyCode = keyCode;
    key.reserved[0] = key.reserved[1] = 0;
    key.mouseButton = 0;
    key.flags = VIRTUAL_KEY_IN_USE;
    RValue_InitReal(&result, slot + 1);
}

void F_VirtualKeyDelete(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int slot = SlotOfHandle(args);
    if (slot >= 0) IO_VirtualKeyDelete(slot);
}

void F_VirtualKeyShow(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int slot = SlotOfHandle(args);
    if (slot >= 0) g_VirtualKeys[slot].flags |= VIRTUAL_KEY_SHOWN;
}

void F_VirtualKeyHide(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int slot = SlotOfHandle(args);
    if (slot >= 0) g_VirtualKeys[slot].flags &= static_cast<uint16_t>(~VIRTUAL_KEY_SHOWN);
}

constexpr BuiltinTableEntry VIRTUAL_KEY_BUILTINS[] = {
    {"virtual_key_add", F_VirtualKeyAdd, 5},
    {"virtual_key_delete", F_VirtualKeyDelete, 1},
    {"virtual_key_show", F_VirtualKeyShow, 1},
    {"virtual_key_hide", F_VirtualKeyHide, 1},
};

}  // namespace

void VirtualKey_RegisterBuiltins() { Builtin_RegisterTable(VIRTUAL_KEY_BUILTINS); }
