#pragma once
// Where an entry's frame lives while it runs: in a page of its own, at the
// same offset in every page.
//
// Every handler reads and writes the frame (the next op, the locals, the
// stack's limit), and a load is first matched against the stores still in
// flight by the low 12 bits of its address: a frame at the offset of the VM
// stack's busiest items, or of a unit's local cells, waits on their stores.
// On the native stack a frame lay wherever the stack's randomised start put
// it, so that the same game's script calls took up to 15 % longer in one run
// than in the next. Half a page lies between the frames and both the items
// nearest a stack block's top, where most calls run, and the VM's hot
// globals at the start of their page (VMHotGlobals.h).
//
// Homes are made and ended in the order of the native stack (each is a
// local, or the member of one), and only the main thread runs bytecode, as
// for the stack pool's spare block. A home that finds no page (entries
// nested past them all, or the pages could not be mapped) keeps its frame
// in itself.
#include <cstdint>

struct VMExecFrame;

class VMFrameHome {
public:
    // A home with a zeroed frame.
    VMFrameHome();
    ~VMFrameHome();
    VMFrameHome(const VMFrameHome&) = delete;
    VMFrameHome& operator=(const VMFrameHome&) = delete;

    VMExecFrame& Frame() const { return *m_frame; }

private:
    VMExecFrame* m_frame;
    int32_t m_page;                         // the page taken; -1: the frame is in m_own
    alignas(64) unsigned char m_own[192];   // the frame when no page was free
};
