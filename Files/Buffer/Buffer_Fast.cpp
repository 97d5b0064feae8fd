// buffer_fast: single bytes at the position, with no alignment, growth or
// wrapping, for scripts that stream bytes in tight loops.
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ArgGetters.h"
#include <algorithm>

// A refused write leaves the position, the used size and the data as they were.
int Buffer_Fast::Write(int type, RValue* value) {
    if (type != BUFFER_U8) return BUFFER_ERR_NOT_BYTE;
    if (m_Position >= m_Size) return BUFFER_ERR_NO_ROOM;
    m_UsedSize = std::max(m_UsedSize, m_Position + 1);
    m_pData[m_Position++] = static_cast<uint8_t>(Arg_GetInt32(value, 0));
    return BUFFER_OK;
}

int Buffer_Fast::Read(int type, RValue* out) {
    // Set first, so a refused read still leaves a real 0 in out.
    RValue_InitReal(out, 0);
    if (type != BUFFER_U8) return BUFFER_ERR_NOT_BYTE;
    if (m_Position >= m_Size) return BUFFER_ERR_NO_ROOM;
    RValue_InitReal(out, m_pData[m_Position++]);
    return BUFFER_OK;
}

// Reports no error: a wrong type or an offset outside the block reads as 0. The position does not
// move.
void Buffer_Fast::Peek(int offset, int type, RValue* out) {
    RValue_InitReal(out, 0);
    if (type == BUFFER_U8 && offset >= 0 && offset < m_Size) RValue_InitReal(out, m_pData[offset]);
}

void Buffer_Fast::Poke(int offset, int type, RValue* value) {
    if (type != BUFFER_U8 || offset < 0 || offset >= m_Size) return;
    // The cast keeps the low eight bits, so 257 is stored as 1 and -1 as 255.
    m_pData[offset] = static_cast<uint8_t>(Arg_GetInt32(value, 0));
    RaiseUsedSize(static_cast<int64_t>(offset) + 1);
}
