// The input block of a saved game: its version mark, the slot count, then
// every slot's virtual-key record in slot order.
#include <initializer_list>

#include "Files/Buffer/Buffer_StateStream.h"
#include "Files/IO/IO.h"
#include "Files/IO/InputVirtualKeys.h"

namespace {

constexpr int32_t kInputBlockVersion = 852;
// Two 16-bit words and ten 32-bit values.
constexpr int32_t kKeyRecordBytes = 2 * 2 + 10 * 4;

}  // namespace

void IO_SaveState(BufferStateStream& stream) {
    stream.S32(kInputBlockVersion);
    const int32_t count = g_VirtualKeys != nullptr ? VIRTUAL_KEY_COUNT : 0;
    stream.S32(count);
    for (int32_t i = 0; i < count; ++i) {
        const VirtualKey& key = g_VirtualKeys[i];
        stream.S16(key.flags);
        stream.S16(key.slot);
        for (int32_t v : {key.left, key.top, key.right, key.bottom, key.width, key.height, key.reserved[0],
                          key.reserved[1], key.keyCode, key.mouseButton})
            stream.S32(v);
    }
}

bool IO_ReadState(BufferStateStream& stream, SavedVirtualKeys* keys) {
    keys->present = false;
    if (stream.ReadS32() != kInputBlockVersion) return stream.Ok();
    const int32_t count = stream.ReadCount(kKeyRecordBytes);
    // The table has no room for more slots than its own.
    if (count > VIRTUAL_KEY_COUNT) stream.Fail();
    for (int32_t i = 0; i < count && stream.Ok(); ++i) {
        VirtualKey& key = keys->keys[i];
        key.flags = static_cast<uint16_t>(stream.ReadS16());
        const int32_t slot = stream.ReadS16();
        if (slot < 0 || slot >= VIRTUAL_KEY_COUNT) stream.Fail();
        key.slot = static_cast<uint16_t>(slot);
        for (int32_t* v : {&key.left, &key.top, &key.right, &key.bottom, &key.width, &key.height, &key.reserved[0],
                           &key.reserved[1], &key.keyCode, &key.mouseButton})
            *v = stream.ReadS32();
    }
    if (!stream.Ok()) return false;
    keys->present = true;
    keys->count = count;
    return true;
}

bool IO_ApplyState(const SavedVirtualKeys& keys) {
    if (!keys.present) return false;
    if (g_VirtualKeys == nullptr) return true;
    for (int32_t i = 0; i < keys.count; ++i) g_VirtualKeys[i] = keys.keys[i];
    return true;
}
