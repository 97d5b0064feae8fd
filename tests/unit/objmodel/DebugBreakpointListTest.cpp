// The debugger's breakpoint list (command 9) as the server receives it:
// which addresses are taken, what a repeat or a full table does, and that
// short or hostile lists write nothing outside the table's addresses.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Files/Code/VMDebugInfo.h"
#include "Files/Debug/DebugServer.h"
#include "tests/unit/objmodel/VMAsm.h"

namespace debug_breakpoint_list_test {

struct Entry {
    uint64_t address;
    uint32_t set;
    std::vector<uint8_t> condition;
};

// Lays out a 20-byte header, with the command 9 at offset 12 and the entry count at 16, then the
// entries. An entry is an 8-byte address, a 4-byte set flag, a 4-byte condition size and the
// condition itself.
std::vector<uint8_t> ListRequest(const std::vector<Entry>& entries) {
    std::vector<uint8_t> bytes(20);
    // Takes the vector by reference and asks for data() on each call, so it still writes to the
    // right place after the vector has grown and moved.
    auto put32 = [&bytes](size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); };
    put32(0, 0xBE11C0DEu);
    put32(4, 44);
    put32(12, 9);
    put32(16, static_cast<uint32_t>(entries.size()));
    for (const Entry& e : entries) {
        const size_t at = bytes.size();
        bytes.resize(at + 16 + e.condition.size());
        std::memcpy(bytes.data() + at, &e.address, 8);
        std::memcpy(bytes.data() + at + 8, &e.set, 4);
        const auto size = static_cast<uint32_t>(e.condition.size());
        std::memcpy(bytes.data() + at + 12, &size, 4);
        // An empty condition may have a null data pointer, which must not be given to memcpy.
        if (size > 0) std::memcpy(bytes.data() + at + 16, e.condition.data(), size);
    }
    // The total size is known once the entries are in, so it is filled in last: one entry with a
    // 4-byte condition gives 20 + 16 + 4 = 40.
    put32(8, static_cast<uint32_t>(bytes.size()));
    return bytes;
}

void Send(const std::vector<uint8_t>& request) {
    ProcessDebugPacket(nullptr, request.data(), static_cast<int32_t>(request.size()));
}

uint64_t At(const uint32_t* word) { return reinterpret_cast<uintptr_t>(word); }

int32_t UsedSlots() {
    int32_t used = 0;
    // A free slot is marked by an address with all bits set, not by null.
    for (const BreakpointSlot& slot : g_BreakpointTable.slots)
        if (slot.address != reinterpret_cast<uint32_t*>(~uintptr_t{0})) ++used;
    return used;
}

class DebugBreakpointList : public ::testing::Test {
protected:
    void SetUp() override {
        g_DebugServer = &server;
        // Starts from fresh debugger state, so breakpointsReceived cannot be left over from an
        // earlier test.
        g_Debugger = DebuggerState{};
        VMDebug_ResetBreakpoints();
        // push.i carries an inline word: the word after it is no instruction.
        code = objmodel_test::BuildCode(R"(
    push.i 7
    conv.i.v
    popz.v)");
        words = code->codeBuffer->words;
    }
    void TearDown() override {
        // Done before the code is deleted, because slots hold addresses of its words.
        VMDebug_ResetBreakpoints();
        delete code;
        g_DebugServer = nullptr;
    }
    DebugServer server;
    CCode* code = nullptr;
    uint32_t* words = nullptr;
};

TEST_F(DebugBreakpointList, AnEmptyListReleasesTheStartupHold) {
    Send(ListRequest({}));
    EXPECT_TRUE(g_Debugger.breakpointsReceived);
    EXPECT_EQ(UsedSlots(), 0);
}

// The code is four words: push.i at 0, its inline 7 at 1, conv at 2 and popz at 3. Just words that
// start an instruction may be taken, since a breakpoint overwrites its word; on the inline word it
// would change the value pushed.
TEST_F(DebugBreakpointList, OnlyInstructionStartsOfLoadedCodeAreTaken) {
    uint32_t outside = 0x12345678u;
    struct Case {
        const char* what;
        uint64_t address;
        int32_t slots;
    } cases[] = {
        {"first instruction", At(words), 1},
        {"inline data of push.i", At(words + 1), 0},
        {"second instruction", At(words + 2), 1},
        {"mid-word", At(words) + 2, 0},
        {"a word outside any code", At(&outside), 0},
        {"address 0", 0, 0},
        {"past the end of the code", At(words + 64), 0},
    };
    for (const Case& c : cases) {
        // Resets the table before each case, so the expected count is that of this one address.
        VMDebug_ResetBreakpoints();
        Send(ListRequest({{c.address, 1, {}}}));
        EXPECT_EQ(UsedSlots(), c.slots) << c.what;
    }
    EXPECT_EQ(outside, 0x12345678u);
}

TEST_F(DebugBreakpointList, TheSameAddressTwiceKeepsOneSlotAndRemoveRestoresTheWord) {
    // Saved before patching, which replaces the instruction with the breakpoint word.
    const uint32_t original = words[2];
    Send(ListRequest({{At(words + 2), 1, {}}, {At(words + 2), 1, {}}}));
    EXPECT_EQ(UsedSlots(), 1);
    VMDebug_PatchBreakpoints();
    EXPECT_EQ(words[2], VMDEBUG_BREAKPOINT_WORD);
    Send(ListRequest({{At(words + 2), 0, {}}}));
    EXPECT_EQ(UsedSlots(), 0);
    EXPECT_EQ(words[2], original) << "removing an armed breakpoint puts the instruction back";
}

TEST_F(DebugBreakpointList, AFullTableIgnoresMoreUntilOneIsRemoved) {
    // 255 distinct instruction starts: a code of 260 one-word instructions.
    std::string text;
    // popz.v takes one word, so every w + i is an instruction start. The code is longer than 256
    // words so that w + 256 is still a valid address for the replacement below.
    for (int i = 0; i < 260; ++i) text += "    popz.v\n";
    CCode* big = objmodel_test::BuildCode(text);
    uint32_t* w = big->codeBuffer->words;
    std::vector<Entry> entries;
    for (int i = 0; i < 256; ++i) entries.push_back({At(w + i), 1, {}});
    Send(ListRequest(entries));
    EXPECT_EQ(UsedSlots(), 255) << "the 256th is ignored";
    // Entries take effect in order: the removal frees slot 0 first, and the new address then fits.
    // The count therefore stays at 255.
    Send(ListRequest({{At(w + 0), 0, {}}, {At(w + 256), 1, {}}}));
    EXPECT_EQ(UsedSlots(), 255);
    EXPECT_EQ(g_BreakpointTable.slots[0].address, w + 256) << "the freed slot takes the next one";
    VMDebug_ResetBreakpoints();
    delete big;
}

TEST_F(DebugBreakpointList, ShortOrHostileListsStopAtTheRequestsEnd) {
    // A valid request of 36 bytes, 20 of header and 16 for the entry, that the cases below cut or
    // alter. Cut at 24, it ends after four of the address's eight bytes.
    std::vector<uint8_t> whole = ListRequest({{At(words), 1, {}}});
    struct Case {
        const char* what;
        std::vector<uint8_t> request;
    } cases[] = {
        {"count without entries", [] {
             std::vector<uint8_t> r = ListRequest({});
             const uint32_t many = 100000;
             std::memcpy(r.data() + 16, &many, 4);
             return r;
         }()},
        {"entry cut in its address", std::vector<uint8_t>(whole.begin(), whole.begin() + 24)},
        {"condition longer than the request", [&] {
             std::vector<uint8_t> r = whole;
             // The condition size sits at offset 32. Added to the entry's end at 36 in 32 bits,
             // 0xFFFFFFF0 would wrap to 20, which looks like it lies inside the request, so this
             // case catches a bounds check done that way.
             const uint32_t huge = 0xFFFFFFF0u;
             std::memcpy(r.data() + 32, &huge, 4);
             return r;
         }()},
        {"header only", std::vector<uint8_t>(whole.begin(), whole.begin() + 16)},
        {"less than a header", std::vector<uint8_t>(whole.begin(), whole.begin() + 11)},
    };
    for (const Case& c : cases) {
        VMDebug_ResetBreakpoints();
        Send(c.request);
        EXPECT_EQ(UsedSlots(), 0) << c.what;
    }
}

// The condition's size and bytes as the slot keeps them.
std::vector<uint8_t> ConditionOf(const uint32_t* word) {
    // The slot's block starts with a 4-byte size followed by that many condition bytes. A missing
    // slot and a slot without a condition both give an empty result.
    const BreakpointSlot* slot = VMDebug_FindBreakpoint(word);
    if (slot == nullptr || slot->debuggerData == nullptr) return {};
    const auto* block = static_cast<const uint8_t*>(slot->debuggerData);
    uint32_t size = 0;
    std::memcpy(&size, block, 4);
    return std::vector<uint8_t>(block + 4, block + 4 + size);
}

// A repeated set leaves the slot as it is, condition included. To change a condition, the entry
// has to be removed and then set again.
TEST_F(DebugBreakpointList, AConditionalEntryKeepsItsConditionAndTheFirstOneStays) {
    Send(ListRequest({{At(words), 1, {1, 2, 3, 4}}}));
    EXPECT_TRUE(g_Debugger.breakpointsReceived);
    EXPECT_EQ(UsedSlots(), 1);
    EXPECT_EQ(ConditionOf(words), (std::vector<uint8_t>{1, 2, 3, 4}));
    // Set again with another condition: the first one stays.
    Send(ListRequest({{At(words), 1, {9, 9}}}));
    EXPECT_EQ(UsedSlots(), 1);
    EXPECT_EQ(ConditionOf(words), (std::vector<uint8_t>{1, 2, 3, 4}));
    // Removed, the slot is free, and a new set takes its new condition.
    Send(ListRequest({{At(words), 0, {}}}));
    EXPECT_EQ(UsedSlots(), 0);
    Send(ListRequest({{At(words), 1, {7}}}));
    EXPECT_EQ(ConditionOf(words), (std::vector<uint8_t>{7}));
}

}  // namespace debug_breakpoint_list_test
