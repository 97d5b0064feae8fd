#include "Files/Code/VMFrameHome.h"

#include <sys/mman.h>

#include <new>

#include "Files/Code/VM.h"
#include "Files/Code/ZeroRecord.h"

namespace {

constexpr uintptr_t kFramePageBytes = 4096;
// Entries nest at most VM_MAX_NATIVE_DEPTH deep, each beside at most a
// repeated entry of an event pass or a callback that is not running.
constexpr int32_t kFramePages = 4 * VM_MAX_NATIVE_DEPTH;
constexpr uintptr_t kFrameOffset = kFramePageBytes / 2;

// Mapped at the first home and kept for the process: a page is backed only
// once entries have nested as deep as it, and stays for the next time.
uint8_t* s_framePages = nullptr;
bool s_framePagesUnmapped = false;
// Pages from the first up to the last one taken, and which are taken: a
// home ended out of order leaves its page marked free until those after it
// are ended too.
int32_t s_framePagesUsed = 0;
bool s_framePageTaken[kFramePages] = {};

uint8_t* FramePages() {
    if (s_framePages == nullptr && !s_framePagesUnmapped) {
        void* pages = mmap(nullptr, kFramePages * kFramePageBytes, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (pages == MAP_FAILED) s_framePagesUnmapped = true;
        else s_framePages = static_cast<uint8_t*>(pages);
    }
    return s_framePages;
}

} // namespace

VMFrameHome::VMFrameHome() : m_page(-1) {
    static_assert(sizeof(VMExecFrame) <= sizeof m_own && alignof(VMExecFrame) <= 64, "a frame fits its home");
    static_assert(kFrameOffset % alignof(VMExecFrame) == 0 && kFrameOffset + sizeof(VMExecFrame) <= kFramePageBytes,
                  "a frame fits its page");
    void* place = m_own;
    if (uint8_t* pages = FramePages(); pages != nullptr && s_framePagesUsed < kFramePages) {
        m_page = s_framePagesUsed++;
        s_framePageTaken[m_page] = true;
        place = pages + m_page * kFramePageBytes + kFrameOffset;
    }
    m_frame = new (place) VMExecFrame;
    ZeroRecord(m_frame);
}

VMFrameHome::~VMFrameHome() {
    if (m_page < 0) return;
    s_framePageTaken[m_page] = false;
    while (s_framePagesUsed > 0 && !s_framePageTaken[s_framePagesUsed - 1]) --s_framePagesUsed;
}
