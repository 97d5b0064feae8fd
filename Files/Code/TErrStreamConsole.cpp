/*
 * Collects formatted output in one growing memory block. Each call formats into a shared static
 * buffer, finds the end of the text with strlen and copies the piece there, so the block must hold
 * a terminating zero from the start.
 */
#include "Files/Code/TErrStreamConsole.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Platform/MemoryManager.h"

namespace {
constexpr uint32_t INITIAL_CAPACITY = 102400;
constexpr size_t APPEND_BUFFER = 16384;
// Shared by every error-text console; reports are made on the main thread.
char g_appendBuffer[APPEND_BUFFER];
}  // namespace

TErrStreamConsole::TErrStreamConsole()
    : m_capacity(INITIAL_CAPACITY),
      m_text(static_cast<char*>(MemoryManager::Alloc(INITIAL_CAPACITY, __FILE__, __LINE__, true))) {
    // With capacity 0 the first Output takes the growth path and tries again to get a block.
    if (!m_text) m_capacity = 0;
}

TErrStreamConsole::~TErrStreamConsole() { MemoryManager::Free(m_text); }

void TErrStreamConsole::Output(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(g_appendBuffer, APPEND_BUFFER, format, args);
    va_end(args);
    size_t have = m_text ? std::strlen(m_text) : 0;
    size_t add = std::strlen(g_appendBuffer);
    if (have + add + 2 >= m_capacity) {
        uint32_t grown = static_cast<uint32_t>(m_capacity + add + 1024);
        char* block = static_cast<char*>(MemoryManager::ReAlloc(m_text, grown, __FILE__, __LINE__));
        // The old block and capacity stay in place; only the new piece is lost.
        if (!block) return;
        if (!m_text) block[0] = 0;
        m_text = block;
        m_capacity = grown;
    }
    std::memcpy(m_text + have, g_appendBuffer, add + 1);
}
