#pragma once
// Helpers of the buffer tests: buffers with known bytes, their bytes read
// back, and built-ins called the way the VM calls them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Builtin.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/unit/values/ValuesTestSupport.h"

// The block's bytes (the whole size).
inline std::vector<int> Bytes(const IBuffer& b) { return std::vector<int>(b.m_pData, b.m_pData + b.m_Size); }
inline std::string Text(const RValue& v) { return RValue_IsString(&v) ? SharedString_Text(v.str) : "<not a string>"; }

// A fixed-size buffer holding the bytes 0, 1, 2, ... (used size = size).
inline Buffer_Standard* Counting(int size, int type, int alignment = 1) {
    auto* b = new Buffer_Standard(size, type, alignment);
    for (int i = 0; i < size; ++i) b->m_pData[i] = static_cast<uint8_t>(i);
    b->m_UsedSize = size;
    return b;
}

inline RValue CallBuiltin(const char* name, std::vector<RValue> args) {
    return CallBuiltinNamed(name, static_cast<int>(args.size()), args.data());
}
