// The hexadecimal text forms: exact texts written for each kind, every older
// version and the legacy layouts read back, and damaged texts refused or
// read as far as they go without ever allocating what they claim.
#include <cstring>

#include "DsTestSupport.h"
#include "Files/Code/SharedString.h"
#include "Files/Support/Support_DSValue.h"
#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"
#include "tests/support/CaptureConsole.h"

namespace {
class TextFormTest : public DsTest {};

std::string Hex(const RValue& v) {
    CStream stream;
    WriteValue(&stream, &v);
    char* text = nullptr;
    // The stream hands over a buffer the caller must release through MemoryManager; a null one
    // counts as empty text.
    stream.ConvertToString(&text);
    std::string out = text ? text : "";
    MemoryManager::Free(text);
    return out;
}

std::string Take(char* text) {
    std::string out = text ? text : "";
    MemoryManager::Free(text);
    return out;
}

// The result is the caller's to free. It starts as undefined, so a kind set by the reader can be
// told apart.
RValue Read(const char* hex, int32_t mode) {
    CStream stream;
    stream.ConvertFromString(hex);
    RValue v = Undefined();
    ReadValue(&v, &stream, mode);
    return v;
}

TEST_F(TextFormTest, ValueEncodings) {
    ScopedValue ab(Str("ab"));
    RValue empty;
    RValue_NewArray(&empty);
    // Each text is a four-byte kind code, low byte first, then the payload. Int32(-2) is 07000000
    // and FEFFFFFF, a string has its length before its bytes, and undefined is the code alone.
    struct Row {
        const char* name;
        RValue value;
        const char* hex;
    } rows[] = {
        {"real 1", Real(1), "00000000000000000000F03F"},
        {"bool", Boolean(true), "0D000000000000000000F03F"},
        {"string", ab.v, "01000000020000006162"},
        {"empty array", empty, "0200000000000000"},
        {"int32", Int32(-2), "07000000FEFFFFFF"},
        {"int64", Int64(0x0102030405060708LL), "0A0000000807060504030201"},
        {"ref", Ref(REFKIND_DS_MAP, 4), "0F0000000400000002000002"},
        {"undefined", Undefined(), "05000000"},
    };
    for (const Row& r : rows) EXPECT_EQ(Hex(r.value), r.hex) << r.name;
    RValue_Free(&empty);

    RunnerConsoleCapture log;
    RValue vec = OfKind(KIND_VEC3);
    // A kind that cannot be written still leaves its code in the text, and reading that code back
    // gives undefined. Both directions log a message.
    EXPECT_EQ(Hex(vec), "04000000");
    EXPECT_EQ(log.Take(), "Attempting to WriteValue for unsupported type 4\n");
    RValue back = Read("04000000", DSREAD_CURRENT);
    EXPECT_EQ(Show(back), "undefined");
    EXPECT_EQ(log.Take(), "Attempting to ReadValue for unsupported type 4\n");
}

TEST_F(TextFormTest, ArraysInEveryReadMode) {
    // In the last row 12 bytes follow the count. A value takes at least its four-byte code, so the
    // count is cut to 12 / 4 = 3; the first value uses up all the bytes and the other two read as
    // 0.
    struct Row {
        const char* name;
        const char* hex;
        int32_t mode;
        const char* expected;
    } rows[] = {
        {"current nests with codes",
         "02000000" "02000000" "00000000000000000000F03F" "02000000" "01000000" "0700000005000000", 0, "[1,[i5]]"},
        {"second version, count 1 is flat", "02000000" "01000000" "02000000" "00000000000000000000F03F"
                                            "000000000000000000000040", 3, "[1,2]"},
        {"second version, count 2 is rows", "02000000" "02000000" "01000000" "00000000000000000000F03F"
                                            "00000000", 3, "[[1],[]]"},
        {"first version is rows", "02000000" "01000000" "02000000" "010000000100000078" "000000000000000000000840",
         2, "[[\"x\",3]]"},
        {"first version keeps other codes' kind", "07000000", 2, "i0"},
        {"legacy is code, double and string", "00000000" "000000000000F03F" "03000000616263", 1, "\"abc\""},
        {"a count beyond the data is cut", "02000000" "FFFFFFFF" "00000000000000000000F03F", 0, "[1,0,0]"},
    };
    for (const Row& r : rows) {
        RValue v = Read(r.hex, r.mode);
        EXPECT_EQ(Show(v), r.expected) << r.name;
        RValue_Free(&v);
    }
}

TEST_F(TextFormTest, DeeplyNestedArraysStopAtTheDepthLimit) {
    std::string hex;
    // Each round opens an array that holds one further array, so the text asks for 5000 levels of
    // nesting.
    for (int i = 0; i < 5000; ++i) hex += "0200000001000000";
    RValue v = Read(hex.c_str(), DSREAD_CURRENT);
    // Only the outermost kind is checked: the text is not refused as a whole, and what was read
    // must still be freed without trouble.
    EXPECT_EQ(RValue_Kind(&v), KIND_ARRAY);
    RValue_Free(&v);
}

TEST_F(TextFormTest, WrittenTextsPerKind) {
    CDS_List list;
    // Four bytes of version, here 0x12F or 303, and four of count, both low byte first.
    EXPECT_EQ(Take(list.WriteToString()), "2F01000000000000");
    const RValue one = Real(1);
    list.Add(&one);
    EXPECT_EQ(Take(list.WriteToString()), "2F0100000100000000000000000000000000F03F");

    CDS_Stack stack;
    EXPECT_EQ(Take(stack.WriteToString()), "6700000000000000");

    CDS_Grid grid(2, 3);
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 3; ++y) {
            const RValue v = Int32(x * 10 + y);
            grid.SetCell(x, y, &v);
        }
    // Column by column: (0,0), (0,1), (0,2), (1,0), ...
    EXPECT_EQ(Take(grid.WriteToString()), "5B020000" "02000000" "03000000"
                                          "0700000000000000" "0700000001000000" "0700000002000000"
                                          "070000000A000000" "070000000B000000" "070000000C000000");

    CDS_Priority priority;
    // Value and priority differ so that the text shows which of them is written first.
    const RValue a = Int32(7), pa = Int32(2);
    priority.Add(&a, &pa);
    // Priorities first, then values.
    EXPECT_EQ(Take(priority.WriteToString()), "F7010000" "01000000" "0700000002000000" "0700000007000000");

    CDS_Map map;
    const RValue key = Int32(1), value = Int32(2);
    map.Add(&key, &value);
    EXPECT_EQ(Take(map.WriteToString()), "93010000" "01000000" "0700000001000000" "0700000002000000");
}

TEST_F(TextFormTest, QueueKeepsItsDeadSlots) {
    CDS_Queue queue;
    for (int i = 0; i < 5; ++i) {
        const RValue v = Int32(i);
        queue.Enqueue(&v);
    }
    // Dequeue returns the slot itself, so writing real 0 there gives the two dead slots a known
    // kind and size in the text.
    for (int i = 0; i < 2; ++i) RValue_InitReal(queue.Dequeue(), 0.0);
    ASSERT_EQ(queue.head, 2);
    ASSERT_EQ(queue.tail, 5);
    ASSERT_EQ(queue.capacity, 16);
    const std::string text = Take(queue.WriteToString());
    // After the version come the tail 5, the head 2 and the capacity 16.
    EXPECT_EQ(text.substr(0, 32), "CB000000" "05000000" "02000000" "10000000");
    // The header is 32 digits. Then come three live int32 values of 8 bytes, two dead reals of 12
    // and eleven unused slots of 12, at two digits a byte: 32 + 2 * 180 = 392.
    EXPECT_EQ(text.size(), 32u + 2 * (3 * 8 + 2 * 12 + 11 * 12));

    CDS_Queue back;
    ASSERT_TRUE(back.ReadFromString(text.c_str(), false));
    EXPECT_EQ(back.head, 2);
    EXPECT_EQ(back.tail, 5);
    EXPECT_EQ(back.capacity, 16);
    EXPECT_EQ(Show(*back.Head()), "i2");
    // Writing the queue again must give the same text, dead and unused slots included.
    EXPECT_EQ(Take(back.WriteToString()), text);
}

TEST_F(TextFormTest, ReadersAcceptTheirThreeVersionsOnly) {
    // The versions 2D, 2E and 2F are 301 to 303, and 304 is refused. A count of 1 with no value
    // behind it is accepted, but 0x7FFFFFFF is not. With an odd digit at the end the count is
    // incomplete and reads as 0.
    struct Row {
        const char* name;
        const char* text;
        bool accepted;
        int32_t count;
    } rows[] = {
        {"current", "2F0100000100000000000000000000000000F03F", true, 1},
        {"second version", "2E0100000100000000000000000000000000F03F", true, 1},
        {"first version", "2D0100000100000000000000000000000000F03F", true, 1},
        {"a stack's version", "6700000000000000", false, 2},
        {"version 304", "3001000000000000", false, 2},
        {"lower case", "2f0100000100000000000000000000000000f03f", true, 1},
        {"pairs stop at a non-hex digit", "2F01000001000000zz", true, 1},
        {"odd length cuts the count short", "2F0100000100000", true, 0},
        {"empty text", "", false, 2},
        {"count the data cannot supply", "2F010000FFFFFF7F", false, 2},
        {"negative count", "2F010000FFFFFFFF", false, 2},
    };
    for (const Row& r : rows) {
        CDS_List list;
        const RValue a = Real(8), b = Real(9);
        // The list starts with two entries, so a count of 2 in a refused row means the old
        // contents were kept.
        list.Add(&a);
        list.Add(&b);
        EXPECT_EQ(list.ReadFromString(r.text, false), r.accepted) << r.name;
        EXPECT_EQ(list.Size(), r.count) << r.name;
    }
    CDS_Stack stack;
    const RValue v = Real(1);
    stack.Push(&v);
    // A list's text is refused by the stack, which keeps its entry; the stack's own empty text
    // then replaces it.
    EXPECT_FALSE(stack.ReadFromString("2F01000000000000", false));
    EXPECT_EQ(stack.Size(), 1);
    EXPECT_TRUE(stack.ReadFromString("6700000000000000", false));
    EXPECT_EQ(stack.Size(), 0);
}

TEST_F(TextFormTest, TruncatedValuesReadAsZero) {
    CDS_List list;
    ASSERT_TRUE(list.ReadFromString("2F01000003000000" "0700000005000000", false));
    ASSERT_EQ(list.Size(), 3);
    EXPECT_EQ(Show(list.items[0]), "i5");
    // The count promises three values but the data holds one, so the other two become real 0 and
    // the size stays 3.
    EXPECT_EQ(Show(list.items[1]), "0");
    EXPECT_EQ(Show(list.items[2]), "0");
}

TEST_F(TextFormTest, LegacyFlagReadsCodeDoubleAndString) {
    CDS_List list;
    // After the header each entry is a code, an eight-byte double and a string with its length,
    // whichever of them is used.
    ASSERT_TRUE(list.ReadFromString("2F01000001000000" "00000000" "000000000000F03F" "020000006869", true));
    EXPECT_EQ(Show(list.items[0]), "\"hi\"");
}

TEST_F(TextFormTest, MapReaders) {
    CDS_Map map;
    const RValue k = Real(5), v = Real(6);
    map.Add(&k, &v);
    EXPECT_FALSE(map.ReadFromString("x"));
    // Unlike a list, a map is emptied even when the text is refused.
    EXPECT_EQ(map.Size(), 0);

    // The same key twice keeps the first value.
    ASSERT_TRUE(map.ReadFromString("93010000" "02000000" "0700000001000000" "0700000002000000"
                                   "00000000000000000000F03F" "0700000003000000"));
    // The keys are int32 1 and real 1, which the map treats as equal, so the second pair is
    // dropped.
    ASSERT_EQ(map.Size(), 1);
    EXPECT_EQ(Show(map.FindFirst()->value), "i2");

    // Another layout: a flag, then key and value separated by colons. With flag 0 both are doubles
    // written high byte first, so 3FF0000000000000 is 1 and 4000000000000000 is 2.
    ASSERT_TRUE(map.ReadFromString("0:3FF0000000000000:4000000000000000"));
    const RValue one = Real(1);
    ASSERT_NE(map.Find(&one), nullptr);
    EXPECT_EQ(Show(map.Find(&one)->value), "2");

    // Flag 3: key and value are strings; records follow each other; a
    // repeated key makes a second entry.
    ASSERT_TRUE(map.ReadFromString("3:6B:76,3:6B:77,1:6A:3FF8"));
    EXPECT_EQ(map.Size(), 3);
    ScopedValue key(Str("j"));
    // The value 3FF8 is shorter than a double's sixteen digits. The missing ones on the right
    // count as zeros, which gives 1.5.
    EXPECT_EQ(Show(map.Find(key.p())->value), "1.5");

    EXPECT_FALSE(map.ReadFromString("94010000"));
    EXPECT_EQ(map.Size(), 0);
}

TEST_F(TextFormTest, GridAndPriorityRoundTrip) {
    CDS_Grid grid(3, 2);
    ScopedValue s(Str("cell"));
    grid.SetCell(2, 1, s.p());
    const std::string text = Take(grid.WriteToString());
    CDS_Grid back(1, 1);
    ASSERT_TRUE(back.ReadFromString(text.c_str(), false));
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(Show(*back.Cell(2, 1)), "\"cell\"");
    EXPECT_FALSE(back.ReadFromString("5B020000" "FFFFFF0F" "FFFFFF0F", false));
    // The refused size would need far more cells than 32 bits can count. It must be turned down
    // before the grid is resized, so the width is still 3.
    EXPECT_EQ(back.width, 3);
    // A huge width with no rows has no cells: writing it is only its header.
    CDS_Grid flat(1, 1);
    ASSERT_TRUE(flat.ReadFromString("5B020000" "00000070" "00000000", false));
    EXPECT_EQ(flat.height, 0);
    EXPECT_EQ(Take(flat.WriteToString()), "5B020000" "00000070" "00000000");

    CDS_Priority priority;
    const RValue a = Real(1), b = Real(2);
    priority.Add(&a, &b);
    // The second pair swaps value and priority, so mixing the two up on reading would make FindMin
    // give 1 instead of 2.
    priority.Add(&b, &a);
    CDS_Priority copy;
    // The temporary string lives until the whole statement ends, so its c_str() is valid
    // throughout the read.
    ASSERT_TRUE(copy.ReadFromString(Take(priority.WriteToString()).c_str(), false));
    EXPECT_EQ(Show(*copy.FindMin()), "2");
}
}  // namespace
