#pragma once
// The buffer table: scripts and the rest of the runner name buffers by their
// slot index. Slots are reused lowest first; the table grows (32 slots, then
// doubling) and never shrinks. Reserving a slot, growing the table and
// deleting a buffer happen under the "Buffer_Alloc" mutex; lookups take no
// lock and stay safe while another thread grows the table, because a grown
// table's old slot array is kept until Buffer_FreeAll.
#include <cstdint>

class IBuffer;
class Mutex;

// The frame mutex: held by the frame loop around each frame body and by the
// native extension interface around every buffer access.
extern Mutex* g_pBufferMutex;

// Creates the two mutexes (the registration driver calls InitBufferFunctions,
// which does this first).
void Buffer_InitMutexes();

// The buffer in the slot; null outside the table, for an empty slot and
// for a slot still reserved for a buffer being built.
IBuffer* Buffer_Get(int32_t index);
// Reserves the lowest empty slot, growing the table when none is; -1 when
// the table cannot grow.
int32_t Buffer_AllocSlot();
// Stores a buffer (or null, to give the slot back) in a reserved slot.
void Buffer_StoreSlot(int32_t index, IBuffer* buffer);
// A new zero-filled buffer of that type in a new slot; -1 (reported) for an
// unknown type.
int32_t Buffer_Create(int32_t size, int32_t type, int32_t alignment);
// A buffer of the data in a new slot: a fast buffer copies it (the caller
// keeps the data), any other type is built over it, owning it when `owns`.
// The used size is the whole size.
int32_t Buffer_CreateFromMemory(void* data, int32_t size, bool owns, int32_t type, int32_t alignment);
// Takes an already built buffer into a new slot; -1 when there is none.
int32_t Buffer_Adopt(IBuffer* buffer);
// Deletes the buffer in the slot (in use or not) and empties it.
void Buffer_Free(int32_t index);
// Deletes the buffer unless pending asynchronous work holds it: 0 when it
// was deleted or the slot was empty, else the in-use count (kept).
int32_t Buffer_DeleteUnlessInUse(int32_t index);
void Buffer_FreeAll();
// Live buffers; also the highest live index (-1 when none) and the slots.
int32_t Buffer_CountLive(int32_t* lastIndex, int32_t* tableCount);
// The table's slot count (the bound handle arguments are checked against).
int32_t Buffer_TableCount();
int Buffer_WriteBytes(int32_t index, const void* bytes, int count);
struct RValue;
int Buffer_WriteValue(int32_t index, int type, RValue* value);
