// Element reads and writes take short ways when code is prepared (the push
// and pop of an element with the index on the stack for a local, self,
// other or a global; the write access that hands out a row; pushaf and
// popaf; elements that are structs). Each case here runs twice, once as
// prepared and once with every instruction given the general handler of its
// slot (a store into a local keeps the local store's handler), and both
// runs must end with the same values and print the same
// messages: growth, copy on write of a shared array, indices out of range
// and indexing what is no array included.
#include <string>

#include "tests/unit/vm/ShortWayTest.h"

namespace {

// The assembler helpers further down write the bodies, RunCase wraps one body into a complete
// game, and HasShortWay is the instruction test handed along with that game. The class adds no
// state of its own, so a case carries everything it needs in its text: arrays, locals and globals
// are all set up by the body itself.
class ElementHandlers : public ShortWayTest {
protected:
    // The body becomes the middle of the script "run", between its header and a final ret.v. The
    // header declares eight locals, and no case names more than that. `plain` chooses which of the
    // two runs this is and is passed on untouched.
    std::string RunCase(const std::string& body, bool plain) override {
        // The closing ret.v takes a value from the stack, so a body has to leave its result there.
        // Bodies meant to fail may leave nothing, as the last store of a negative index does,
        // because the error ends the run before the ret is reached. The object "thing" is declared
        // ahead of the script and is not named by any body.
        return RunGame("[object thing]\n[script run locals=8]\n" + body + "\n    ret.v\n", plain, HasShortWay);
    }

    // An instruction of the kinds the cases are about: one that reads or
    // writes an element (push or pop of a variable with an index, pushaf,
    // popaf), or a mod.
    static bool HasShortWay(const VMBuffer* buffer, int32_t number) {
        // The word is read from the prepared instruction, not from the buffer's raw code, and
        // `number` counts instructions rather than words.
        uint32_t word = buffer->ops[number].word;
        uint8_t opcode = vm::OpcodeOf(word);
        // A mod is accepted whatever its operand types, so both mod.i.v and mod.v.v count. The
        // cases that need this stand at the end of the table. In one of them, -6 mod 3 is used
        // twice: adding 1 to it loses the sign of a zero, so only the division of 1 by it can show
        // whether that sign was kept.
        if (opcode == vm::OP_MOD) return true;
        // Several instructions share the break opcode and are told apart by the low 16 bits of the
        // word, so the opcode alone is not enough. Only pushaf and popaf pass; the return also
        // keeps the remaining break instructions from reaching the variable test below.
        if (opcode == vm::OP_BREAK) return (word & 0xFFFFu) == vm::BREAK_PUSHAF || (word & 0xFFFFu) == vm::BREAK_POPAF;
        // Constants are pushed as well, and their types are turned down here. This has to come
        // before the next line: the first extra word is a variable reference only when the
        // instruction's type is variable, and a small constant such as push.i.e 5 keeps its number
        // in the instruction word.
        if ((opcode != vm::OP_PUSH && opcode != vm::OP_POP) || vm::Type1Of(word) != vm::TYPE_VARIABLE) return false;
        // The reference that names the variable also carries the flags saying how it is reached.
        uint32_t ref = buffer->ops[number].extra[0];
        // The index flag is a negative one: a clear bit means that an index is taken from the
        // stack. The access bits are tested separately, so an instruction that hands out a row for
        // writing passes even if its no-index flag is set. A plain read or write of a whole
        // variable, with the flag set and no access bits, gives false.
        return (ref & vm::VARREF_NO_INDEX) == 0 || (ref & vm::VARREF_ACCESS) != 0;
    }
};

// Stores a string of the values of the variables named (each through string()).
std::string Show(const char* first, const char* second = nullptr) {
    // The variable is pushed whole, and string() replaces it with its text, so an array
    // contributes its contents in one go. However many names are given, exactly one string is left
    // on the stack, which is why two calls of Show in a row are followed by an add.v.v in the
    // cases.
    std::string code = std::string("    push.v ") + first + "\n    call.i string 1\n";
    // Both operands are strings by now, so add.v.v joins them, first before second. With "ab" and
    // "cd" the result would be "abcd".
    if (second != nullptr) code += std::string("    push.v ") + second + "\n    call.i string 1\n    add.v.v\n";
    return code;
}

// value, index: `pop.v.v VAR[]` of a number.
std::string Store(int value, int index, const char* variable) {
    // The order on the stack matters: the value goes below, the index on top. The value is
    // converted because pop.v.v stores a value, while the index stays an int32. Both go through
    // the short push form, so they must lie within -32768 to 32767. Store(1, 0, "local.a")
    // followed by Store(2, 3, "local.a") first makes element 0 and then grows the array to four
    // elements.
    return "    push.i.e " + std::to_string(value) + "\n    conv.i.v\n    push.i.e " + std::to_string(index) +
           "\n    pop.v.v " + variable + "[]\n";
}

// VAR[row][column] = value through the growing write access and popaf.
std::string Store2D(int value, int row, int column, const char* variable) {
    // The value waits at the bottom while the row index is used up by the {w} push, which leaves
    // the row to be written in its place. The column then goes on top and popaf consumes all
    // three. Writing []{w} instead asks for the access without growth, which one case spells out
    // by hand. Store2D(5, 1, 5, "local.a") after a store at column 2 makes the second row grow.
    return "    push.i.e " + std::to_string(value) + "\n    conv.i.v\n    push.i.e " + std::to_string(row) +
           "\n    push.v " + variable + "{w}\n    push.i.e " + std::to_string(column) + "\n    popaf\n";
}

// VAR[row][column] pushed through pushaf.
std::string Read2D(int row, int column, const char* variable) {
    // Two separate reads happen here, and either can fail. push.v uses up the row index and leaves
    // that element, then pushaf uses up the column and leaves the final value. After Store2D(2, 0,
    // 0, "self.g"), Read2D(0, 4, "self.g") finds row 0 without trouble, so it is pushaf that meets
    // the missing column.
    return "    push.i.e " + std::to_string(row) + "\n    push.v " + variable + "[]\n    push.i.e " +
           std::to_string(column) + "\n    pushaf\n";
}

// local.i = row, local.j = column.
std::string At(int row, int column) {
    // Both numbers are converted to values before they are stored, so code using them as indices
    // must convert them back with conv.v.i. The stack is left as it was. AddAt and StoreSumAt read
    // both locals, BumpMemberAt and AddMemberAt only local.i; for those the column given is just a
    // filler.
    return "    push.i.e " + std::to_string(row) + "\n    conv.i.v\n    pop.v.v local.i\n    push.i.e " +
           std::to_string(column) + "\n    conv.i.v\n    pop.v.v local.j\n";
}

// local.s = local.s + VAR[local.i][local.j].
std::string AddAt(const char* variable) {
    // local.s is pushed first so that it lies under the element when add.v.v runs, and therefore
    // must already hold a number: kZero goes in front. At must have set the indices. In the case
    // with all four scopes the elements read are 0, 4, 2 and 2, so local.s ends at 8.
    return std::string("    push.l.v local.s\n    push.l.v local.i\n    conv.v.i\n    push.v ") + variable +
           "[]\n    push.l.v local.j\n    conv.v.i\n    pushaf\n    add.v.v\n    pop.v.v local.s\n";
}

// VAR[local.i][local.j] = local.i + local.j.
std::string StoreSumAt(const char* variable) {
    // The sum is worked out before the row is asked for, since popaf expects the value beneath the
    // row and the column. After At(1, 3) the value is 4; stored into self.b, whose row 1 held a
    // single element, it makes that row four long. Storing a sum rather than a constant lets the
    // place written be recognised in the output.
    return std::string("    push.l.v local.i\n    push.l.v local.j\n    add.v.v\n    push.l.v local.i\n    conv.v.i\n"
                       "    push.v ") +
           variable + "{w}\n    push.l.v local.j\n    conv.v.i\n    popaf\n";
}

// VAR[local.i].v = VAR[local.i].v + 1.
std::string BumpMemberAt(const char* variable) {
    // The element is fetched twice with the same text, because reading the member uses up the
    // struct and the store needs it again on top of the new value.
    std::string element = std::string("    push.l.v local.i\n    conv.v.i\n    push.v ") + variable + "[]\n";
    // Reading the member, adding 1 and fetching the struct anew leave value and struct in the
    // order pop.v.v stacktop wants, and nothing stays on the stack afterwards. The element has to
    // be a struct that already has v. Starting from StructAt(1, "local.a"), two bumps at index 1
    // take v from 1 to 3.
    return element + "    push.v stacktop.v\n    push.i.e 1\n    add.i.v\n" + element + "    pop.v.v stacktop.v\n";
}

// INTO[local.INDEX].MEMBER = FROM[local.i].v + 1.
std::string BumpInto(const char* from, const char* into, const char* index, const char* member) {
    // The source is always read at local.i, while the target's index local is chosen by `index`,
    // given without its "local." prefix. The result comes from the source's v even when another
    // member is written: with a[0].v at 0, storing into a[0].w twice writes 1 both times, first
    // adding the member and then overwriting it, and v stays 0.
    return std::string("    push.l.v local.i\n    conv.v.i\n    push.v ") + from +
           "[]\n    push.v stacktop.v\n    push.i.e 1\n    add.i.v\n    push.l.v local." + index +
           "\n    conv.v.i\n    push.v " + into + "[]\n    pop.v.v stacktop." + member + "\n";
}

// local.s = local.s + VAR[local.i].MEMBER.
std::string AddMemberAt(const char* variable, const char* member = "v") {
    // Only reads the struct, so it can check earlier bumps without disturbing them. As with AddAt,
    // local.s must have been set first. Used as a loop body over 20 structs whose v equals their
    // index, it leaves 0 + 1 + ... + 19 = 190 in local.s.
    return std::string("    push.l.v local.s\n    push.l.v local.i\n    conv.v.i\n    push.v ") + variable +
           "[]\n    push.v stacktop." + member + "\n    add.v.v\n    pop.v.v local.s\n";
}

// VAR[i] = a new struct {v: i}.
std::string StructAt(int i, const char* variable) {
    // local.o serves as scratch space: its earlier value is lost, and it still refers to the new
    // struct afterwards. The struct is pushed once as the target of the member store and once more
    // as the value for the array. `i` is both index and content, so StructAt(1, "global.c") gives
    // global.c[1].v = 1 and any mix-up of elements shows in a sum.
    return "    call.i @@NewObject@@ 0\n    pop.v.v local.o\n    push.i.e " + std::to_string(i) +
           "\n    conv.i.v\n    push.l.v local.o\n    pop.v.v stacktop.v\n    push.l.v local.o\n    push.i.e " +
           std::to_string(i) + "\n    pop.v.v " + variable + "[]\n";
}

// local.i = the code given (which pushes a value).
std::string IndexIs(const std::string& value) { return value + "    pop.v.v local.i\n"; }

// A loop over local.i from 0 up to (not with) `end`, the body given between
// its label and its step.
std::string LoopOverIndex(const char* label, int end, const std::string& body) {
    // The test stands after the body, so the body runs at least once, even for an `end` of 0. With
    // 31 it runs for 0 to 30 and local.i is left at 31. The body must keep local.i unchanged and
    // leave the stack as it found it, or each round would add to it. Two loops in one script need
    // different labels, as fill3 and sum3 have.
    return "    push.i.e 0\n    conv.i.v\n    pop.v.v local.i\n" + std::string(label) + ":\n" + body +
           "    push.l.v local.i\n    push.i.e 1\n    add.i.v\n    pop.v.v local.i\n    push.l.v local.i\n"
           "    push.i " + std::to_string(end) + "\n    set.i.v lt\n    bt " + label + "\n";
}

// VAR[local.i] = the value the code given pushes.
std::string StoreAtIndex(const std::string& value, const char* variable) {
    // `value` is code, not a number, and must push exactly one value; it runs before the index is
    // pushed, so it may itself read local.i. The index passes through conv.v.i, which is where the
    // cases with a real such as 2.75 or a text such as "1" in local.i differ from plain whole
    // numbers.
    return value + "    push.l.v local.i\n    conv.v.i\n    pop.v.v " + variable + "[]\n";
}

// string(VAR[local.i]), the element pushed alone as the call's argument.
std::string PushAtIndex(const char* variable) {
    // Nothing is pushed or added between the element read and the call, unlike in AddAt, where the
    // element feeds an addition. The single string left on the stack becomes the script's result
    // when the read succeeds.
    return std::string("    push.l.v local.i\n    conv.v.i\n    push.v ") + variable + "[]\n    call.i string 1\n";
}

// VAR[local.i] = local.i, as a loop's fill stores it.
std::string IndexIntoItsElement(const char* variable) { return StoreAtIndex("    push.l.v local.i\n", variable); }

// Gives local.s its starting value. It must come before AddAt or AddMemberAt, both of which read
// local.s before they write it.
const char* const kZero = "    push.i.e 0\n    conv.i.v\n    pop.v.v local.s\n";

// The table goes from indices pushed as constants, through indices held in locals and loops around
// them, to mod. Cases with `setowner` fill their arrays and share them first, then change the
// owner, so that the later writes meet an array filled under another one. The collection case
// clears local.o before gc_collect, since that local would otherwise still hold the last struct.
TEST_F(ElementHandlers, EveryShapeEndsAsTheGeneralHandlersEndIt) {
    // Reads are chosen so that a wrong element changes the output. The first case adds a[3], b[2],
    // c[1] and d[4], which is 2 + 4 + 6 + 8 = 20, and then shows the arrays whole. The second adds
    // five elements of 2-D arrays, 2 + 5 + 7 + 9 + 11 = 34. Stores that write the same place twice
    // are there on purpose: the second finds an old value to replace.
    const struct {
        // Describes the case in words; for a body that fails, it names the operation meant to
        // fail.
        const char* what;
        // Adjacent literals are joined by the compiler before any + is applied, so a helper's
        // result placed between literals needs a + on both sides. Every piece has to end in a
        // newline, or the next instruction would run on in the same line.
        std::string body;
    } cases[] = {
        {"1-D arrays of every scope: growth, strings over strings, reads back",
         Store(1, 0, "local.a") + Store(2, 3, "local.a") + Store(3, 0, "self.b") + Store(4, 2, "self.b") +
             Store(5, 0, "other.c") + Store(6, 1, "other.c") + Store(7, 0, "global.d") + Store(8, 4, "global.d") +
             "    push.s \"x\"\n    conv.s.v\n    push.i.e 1\n    pop.v.v local.a[]\n"
             "    push.s \"y\"\n    conv.s.v\n    push.i.e 1\n    pop.v.v local.a[]\n"
             "    push.i.e 1\n    push.v local.a[]\n    pop.v.v global.e\n"
             "    push.i.e 3\n    push.v local.a[]\n    push.i.e 2\n    push.v self.b[]\n    add.v.v\n"
             "    push.i.e 1\n    push.v other.c[]\n    add.v.v\n    push.i.e 4\n    push.v global.d[]\n    add.v.v\n"
             "    call.i string 1\n" +
             Show("local.a", "self.b") + "    add.v.v\n" + Show("other.c", "global.d") + "    add.v.v\n" +
             Show("global.e") + "    add.v.v\n"},
        {"2-D arrays of every scope: new rows, rows rewritten, rows grown, reads",
         Store2D(1, 0, 0, "local.a") + Store2D(2, 0, 1, "local.a") + Store2D(3, 0, 0, "local.a") +
             Store2D(4, 1, 2, "local.a") + Store2D(5, 1, 5, "local.a") + Store2D(6, 0, 2, "self.b") +
             Store2D(7, 0, 0, "self.b") + Store2D(8, 1, 1, "other.c") + Store2D(9, 1, 0, "other.c") +
             Store2D(10, 2, 1, "global.d") + Store2D(11, 2, 1, "global.d") + Read2D(0, 1, "local.a") +
             Read2D(1, 5, "local.a") + "    add.v.v\n" + Read2D(0, 0, "self.b") + "    add.v.v\n" +
             Read2D(1, 0, "other.c") + "    add.v.v\n" + Read2D(2, 1, "global.d") + "    add.v.v\n" +
             "    call.i string 1\n" + Show("local.a", "self.b") + "    add.v.v\n" + Show("other.c", "global.d") +
             "    add.v.v\n"},
        {"a shared array written by code running for another owner is copied first",
         Store(1, 0, "local.a") + Store(2, 1, "local.a") + Store2D(3, 0, 0, "self.g") + Store2D(4, 1, 0, "self.g") +
             "    push.l.v local.a\n    pop.v.v local.b\n    push.v self.g\n    pop.v.v global.h\n"
             "    push.i 77\n    setowner\n" +
             Store(9, 0, "local.b") + Store(8, 2, "local.a") + Store2D(7, 0, 0, "global.h") + Read2D(1, 0, "self.g") +
             "    call.i string 1\n" + Show("local.a", "local.b") + "    add.v.v\n" + Show("self.g", "global.h") +
             "    add.v.v\n"},
        // a[i] = i * 3 for i from 0 to 40 (every store appends, most of them
        // into the room growth left) and a shown at once; b =
        // array_create(3) and b[3] = 7 (no room: made to measure).
        {"appends from the start, into the room growth left and past an array made to measure",
         "    push.i.e 0\n    conv.i.v\n    pop.v.v local.i\nfill:\n    push.l.v local.i\n    push.i.e 3\n"
         "    mul.i.v\n    push.l.v local.i\n    conv.v.i\n    pop.v.v local.a[]\n    push.l.v local.i\n"
         "    push.i.e 1\n    add.i.v\n    pop.v.v local.i\n    push.l.v local.i\n    push.i 41\n"
         "    set.i.v lt\n    bt fill\n" + Show("local.a") + "    push.i.e 3\n    conv.i.v\n    call.i array_create 1\n"
         "    pop.v.v local.b\n" +
             Store(7, 3, "local.b") + Show("local.b", "local.a") + "    add.v.v\n"},
        // Each error ends its run: one to a case.
        {"a read past the end", Store(1, 0, "local.a") + "    push.i.e 5\n    push.v local.a[]\n"},
        {"a negative read", Store(1, 0, "other.a") + "    push.i.e -1\n    push.v other.a[]\n"},
        {"pushaf past the end of a row", Store2D(2, 0, 0, "self.g") + Read2D(0, 4, "self.g")},
        {"pushaf at a negative index", Store2D(2, 0, 0, "global.g") + Read2D(0, -2, "global.g")},
        {"a negative store", Store(1, 0, "local.a") + Store(3, -1, "local.a")},
        {"a negative store into self's", Store(1, 0, "self.b") + Store(4, -2, "self.b")},
        {"popaf at a negative index", Store2D(2, 0, 0, "self.g") + Store2D(5, 0, -1, "self.g")},
        {"the write access without growth past the end",
         Store2D(2, 0, 0, "self.g") + "    push.i.e 6\n    conv.i.v\n    push.i.e 3\n    push.v self.g[]{w}\n"
                                       "    push.i.e 0\n    popaf\n"},
        {"a number indexed", "    push.i.e 4\n    conv.i.v\n    pop.v.v local.n\n    push.i.e 0\n    push.v local.n[]\n"},
        {"pushaf on a number", "    push.i.e 4\n    conv.i.v\n    pop.v.v local.n\n    push.l.v local.n\n"
                               "    push.i.e 0\n    pushaf\n"},
        {"popaf into what is no element", "    push.i.e 4\n    conv.i.v\n    pop.v.v local.n\n    push.i.e 1\n"
                                          "    conv.i.v\n    push.l.v local.n\n    push.i.e 0\n    popaf\n"},
        {"numbers written as arrays",
         "    push.i.e 4\n    conv.i.v\n    pop.v.v local.n\n    push.i.e 4\n    conv.i.v\n    pop.v.v global.n\n" +
             Store2D(2, 0, 1, "local.n") + Store(3, 1, "global.n") + Store2D(5, 0, 0, "global.n") +
             Show("local.n", "global.n")},
        {"elements that are arrays and structs, read then indexed or member-accessed",
         "    call.i @@NewObject@@ 0\n    pop.v.v local.o\n    push.i.e 3\n    conv.i.v\n    push.l.v local.o\n"
         "    pop.v.v stacktop.v\n    push.l.v local.o\n    push.i.e 1\n    pop.v.v local.a[]\n"
         "    push.i.e 1\n    push.v local.a[]\n    push.v stacktop.v\n    push.i.e 2\n    mul.i.v\n"
         "    push.i.e 1\n    push.v local.a[]\n    pop.v.v stacktop.v\n" +
             Store2D(4, 2, 0, "local.a") + "    push.i.e 2\n    push.v local.a[]\n    pop.v.v local.r\n" +
             Store(5, 1, "local.r") + "    push.i.e 1\n    push.v local.a[]\n    push.v stacktop.v\n" +
             Read2D(2, 0, "local.a") + "    add.v.v\n    call.i string 1\n" + Show("local.r", "local.a") +
             "    add.v.v\n"},
        // Sequences run in one go with the indices in locals.
        {"2-D arrays of every scope through index locals: stores, rows grown, sums",
         std::string(kZero) + Store2D(1, 0, 0, "local.a") + Store2D(2, 1, 0, "self.b") + Store2D(3, 1, 1, "other.c") +
             Store2D(4, 0, 1, "global.d") + At(0, 0) + StoreSumAt("local.a") + AddAt("local.a") + At(1, 3) +
             StoreSumAt("self.b") + AddAt("self.b") + At(1, 1) + StoreSumAt("other.c") + AddAt("other.c") + At(0, 2) +
             StoreSumAt("global.d") + AddAt("global.d") + Show("local.s") + Show("local.a", "self.b") + "    add.v.v\n" +
             Show("other.c", "global.d") + "    add.v.v\n"},
        {"a shared 2-D array written through index locals by another owner",
         std::string(kZero) + Store2D(1, 0, 0, "local.a") + Store2D(9, 1, 1, "global.d") +
             "    push.l.v local.a\n    pop.v.v local.b\n    push.v global.d\n    pop.v.v self.e\n"
             "    push.i 77\n    setowner\n" +
             At(0, 0) + StoreSumAt("local.b") + At(1, 1) + StoreSumAt("self.e") + AddAt("global.d") + At(0, 0) +
             AddAt("local.a") + AddAt("local.b") + Show("local.s") + Show("local.a", "local.b") + "    add.v.v\n" +
             Show("global.d", "self.e") + "    add.v.v\n"},
        {"a column past the end read through index locals", std::string(kZero) + Store2D(1, 0, 0, "local.a") + At(0, 3) + AddAt("local.a")},
        {"a row past the end read through index locals", std::string(kZero) + Store2D(1, 0, 0, "self.a") + At(2, 0) + AddAt("self.a")},
        {"a negative column stored through index locals", Store2D(1, 0, 0, "global.a") + At(0, -1) + StoreSumAt("global.a")},
        {"a row past the end stored through index locals", Store2D(1, 0, 0, "local.a") + At(3, 0) + StoreSumAt("local.a") +
                                                               Show("local.a")},
        {"an index local that is a string",
         std::string(kZero) + Store2D(1, 0, 0, "local.a") + At(0, 0) +
             "    push.s \"0\"\n    conv.s.v\n    pop.v.v local.j\n" + AddAt("local.a") + Show("local.s")},
        {"struct elements of every scope bumped through an index local",
         std::string(kZero) + StructAt(0, "local.a") + StructAt(1, "local.a") + StructAt(0, "self.b") +
             StructAt(1, "global.c") + At(1, 0) + BumpMemberAt("local.a") + BumpMemberAt("local.a") +
             BumpMemberAt("global.c") + AddMemberAt("local.a") + AddMemberAt("global.c") + At(0, 0) +
             BumpMemberAt("local.a") + BumpMemberAt("self.b") + AddMemberAt("local.a") + AddMemberAt("self.b") +
             Show("local.s")},
        // a[j].v, b[i].v, c[i].v and a[i].w (added, then overwritten) each
        // from a[i].v + 1, with i = 0 and j = 1; then every one read back.
        {"a[i].v + 1 stored into another element, another array and another member",
         std::string(kZero) + StructAt(0, "local.a") + StructAt(1, "local.a") + StructAt(0, "local.b") +
             StructAt(0, "global.c") + StructAt(1, "global.c") + At(0, 1) + BumpInto("local.a", "local.a", "j", "v") +
             BumpInto("local.a", "local.b", "i", "v") + BumpInto("local.a", "global.c", "i", "v") +
             BumpInto("local.a", "local.a", "i", "w") + BumpInto("local.a", "local.a", "i", "w") +
             AddMemberAt("local.a") + AddMemberAt("local.a", "w") + AddMemberAt("local.b") + AddMemberAt("global.c") +
             At(1, 0) + AddMemberAt("local.a") + AddMemberAt("global.c") + Show("local.s")},
        // a[i] = i for i from 0 to 40 by a loop, then strings over strings,
        // a number over a string, a product stored and a store past the end.
        {"1-D stores into a local array through an index local",
         "    push.i.e 0\n    conv.i.v\n    pop.v.v local.i\nfill1:\n" + IndexIntoItsElement("local.a") +
             "    push.l.v local.i\n    push.i.e 1\n    add.i.v\n    pop.v.v local.i\n    push.l.v local.i\n"
             "    push.i 41\n    set.i.v lt\n    bt fill1\n" +
             IndexIs(Number(3)) + StoreAtIndex(Text("x"), "local.a") + StoreAtIndex(Text("y"), "local.a") +
             IndexIs(Number(4)) + StoreAtIndex(Text("z"), "local.a") + StoreAtIndex(Number(9), "local.a") +
             IndexIs(Number(5)) + "    push.l.v local.i\n    push.i.e 3\n    mul.i.v\n" +
             "    push.l.v local.i\n    conv.v.i\n    pop.v.v local.a[]\n" + IndexIs(Number(50)) +
             IndexIntoItsElement("local.a") +
             "    push.d 2.75\n    conv.d.v\n    pop.v.v local.i\n" + StoreAtIndex(Number(-8), "local.a") +
             "    push.d -0.5\n    conv.d.v\n    pop.v.v local.i\n" + StoreAtIndex(Number(-9), "local.a") +
             Show("local.a")},
        {"a shared local array written through an index local by another owner",
         IndexIs(Number(0)) + IndexIntoItsElement("local.a") + IndexIs(Number(1)) + IndexIntoItsElement("local.a") +
             "    push.l.v local.a\n    pop.v.v local.b\n    push.i 77\n    setowner\n" +
             IndexIs(Number(0)) + StoreAtIndex(Number(9), "local.b") + IndexIs(Number(2)) +
             IndexIntoItsElement("local.a") + IndexIntoItsElement("local.b") + Show("local.a", "local.b")},
        {"structs and arrays stored into a local array through an index local",
         IndexIs(Number(1)) + StoreAtIndex("    call.i @@NewObject@@ 0\n", "local.a") +
             StoreAtIndex(Number(6), "local.b") + StoreAtIndex("    push.l.v local.b\n", "local.a") +
             IndexIs(Number(0)) + StoreAtIndex(Number(2), "local.a") + Show("local.a", "local.b")},
        // v = i * 2 stored into a[i] of every scope from the local v, for i
        // from 0 to 30 (every store appends), then i itself into self's.
        {"a local's value stored into arrays of every scope through an index local",
         LoopOverIndex("fill2", 31,
                       "    push.l.v local.i\n    push.i.e 2\n    mul.i.v\n    pop.v.v local.v\n" +
                           StoreAtIndex("    push.l.v local.v\n", "local.a") +
                           StoreAtIndex("    push.l.v local.v\n", "self.b") +
                           StoreAtIndex("    push.l.v local.v\n", "other.c") +
                           StoreAtIndex("    push.l.v local.v\n", "global.d")) +
             IndexIs(Number(3)) + IndexIntoItsElement("self.b") + IndexIs(Number(40)) +
             IndexIntoItsElement("global.d") + Show("local.a", "self.b") + Show("other.c", "global.d") +
             "    add.v.v\n"},
        // Strings over numbers and numbers over strings, from the stack and
        // from a local, a struct and an array from a local, and a real
        // index, into self's, other's and a global array.
        {"values of every kind stored into arrays of self, other and a global through an index local",
         IndexIs(Number(0)) + StoreAtIndex(Number(1), "self.b") + StoreAtIndex(Number(1), "other.c") +
             StoreAtIndex(Number(1), "global.d") + IndexIs(Number(2)) + StoreAtIndex(Text("t"), "self.b") +
             StoreAtIndex(Text("u"), "other.c") + StoreAtIndex(Number(5), "self.b") +
             "    push.s \"w\"\n    conv.s.v\n    pop.v.v local.v\n" +
             StoreAtIndex("    push.l.v local.v\n", "global.d") + StoreAtIndex("    push.l.v local.v\n", "local.a") +
             "    call.i @@NewObject@@ 0\n    pop.v.v local.o\n" + IndexIs(Number(1)) +
             StoreAtIndex("    push.l.v local.o\n", "other.c") + StoreAtIndex("    call.i @@NewObject@@ 0\n", "self.b") +
             StoreAtIndex("    push.l.v local.a\n", "global.d") + "    push.d 3.5\n    conv.d.v\n    pop.v.v local.i\n" +
             StoreAtIndex("    push.l.v local.i\n", "other.c") + Show("self.b", "other.c") +
             Show("global.d", "local.a") + "    add.v.v\n"},
        {"shared arrays of self, other and a global written through an index local by another owner",
         IndexIs(Number(0)) + IndexIntoItsElement("self.b") + IndexIntoItsElement("global.d") +
             "    push.v self.b\n    pop.v.v other.c\n    push.v global.d\n    pop.v.v local.e\n"
             "    push.i 77\n    setowner\n" +
             IndexIs(Number(1)) + IndexIntoItsElement("other.c") + IndexIntoItsElement("global.d") +
             IndexIs(Number(0)) + StoreAtIndex(Number(9), "self.b") + Show("self.b", "other.c") +
             Show("global.d", "local.e") + "    add.v.v\n"},
        // The structs are kept only by the arrays when the collector runs.
        {"structs stored into a local array from the stack and from a local, collected, then read",
         std::string(kZero) +
             LoopOverIndex("fill3", 20,
                           "    call.i @@NewObject@@ 0\n    pop.v.v local.o\n    push.l.v local.i\n"
                           "    push.l.v local.o\n    pop.v.v stacktop.v\n" +
                               StoreAtIndex("    push.l.v local.o\n", "local.a") +
                               StoreAtIndex("    call.i @@NewObject@@ 0\n", "local.b")) +
             "    push.i.e 0\n    conv.i.v\n    pop.v.v local.o\n    call.i gc_collect 0\n    popz.v\n" +
             LoopOverIndex("sum3", 20, AddMemberAt("local.a")) + Show("local.s") +
             "    push.v local.b\n    call.i array_length 1\n    call.i string 1\n    add.v.v\n"},
        {"a negative index stored into other's through an index local",
         IndexIs(Number(0)) + IndexIntoItsElement("other.c") + IndexIs(Number(-3)) + IndexIntoItsElement("other.c")},
        {"an index local that is a string stored through into a global's",
         IndexIs(Number(0)) + IndexIntoItsElement("global.d") + IndexIs(Text("1")) +
             StoreAtIndex(Number(4), "global.d") + Show("global.d")},
        {"numbers and variables never set of self, other and a global stored into through an index local",
         "    push.i.e 4\n    conv.i.v\n    pop.v.v global.n\n    push.i.e 5\n    conv.i.v\n    pop.v.v self.n\n" +
             IndexIs(Number(1)) + IndexIntoItsElement("global.n") + IndexIntoItsElement("self.n") +
             IndexIntoItsElement("other.u") + Show("global.n", "self.n") + Show("other.u") + "    add.v.v\n"},
        {"a value local never set stored into self's through an index local",
         IndexIs(Number(0)) + IndexIntoItsElement("self.b") + StoreAtIndex("    push.l.v local.u\n", "self.b")},
        {"a negative index stored through an index local",
         IndexIs(Number(0)) + IndexIntoItsElement("local.a") + IndexIs(Number(-1)) + IndexIntoItsElement("local.a")},
        {"an index local that is a string stored through",
         IndexIs(Number(0)) + IndexIntoItsElement("local.a") + IndexIs(Text("1")) + StoreAtIndex(Number(4), "local.a") +
             Show("local.a")},
        {"an index local never set stored through",
         IndexIs(Number(0)) + IndexIntoItsElement("local.a") +
             "    push.i.e 4\n    conv.i.v\n    push.l.v local.j\n    conv.v.i\n    pop.v.v local.a[]\n"},
        {"a number stored into through an index local",
         "    push.i.e 4\n    conv.i.v\n    pop.v.v local.n\n" + IndexIs(Number(1)) + IndexIntoItsElement("local.n") +
             Show("local.n")},
        {"a local never set stored into through an index local",
         IndexIs(Number(2)) + IndexIntoItsElement("local.u") + IndexIs(Number(0)) + IndexIntoItsElement("local.u") +
             Show("local.u")},
        // string(a[i]) for a number, a text, a struct, an array and an
        // element never set, each pushed alone as the call's argument.
        {"elements of every kind pushed alone through an index local",
         "    push.s \"\"\n    conv.s.v\n    pop.v.v local.s\n" + Store(5, 0, "local.a") +
             IndexIs(Number(1)) + StoreAtIndex(Text("t"), "local.a") + StructAt(2, "local.a") +
             Store(1, 0, "local.b") + IndexIs(Number(3)) + StoreAtIndex("    push.l.v local.b\n", "local.a") +
             Store(7, 5, "local.a") +
             LoopOverIndex("show", 6,
                           "    push.l.v local.s\n    push.l.v local.i\n    conv.v.i\n    push.v local.a[]\n"
                           "    call.i string 1\n    add.v.v\n    pop.v.v local.s\n") +
             "    push.l.v local.s\n"},
        {"an element past the end pushed alone",
         Store(5, 0, "local.a") + IndexIs(Number(3)) + PushAtIndex("local.a")},
        {"an element at a negative index pushed alone",
         Store(5, 0, "local.a") + IndexIs(Number(-1)) + PushAtIndex("local.a")},
        {"an element at an index local that is a string pushed alone",
         Store(5, 0, "local.a") + Store(6, 1, "local.a") + IndexIs(Text("1")) + PushAtIndex("local.a")},
        {"an element at an index local never set pushed alone", Store(5, 0, "local.a") + PushAtIndex("local.a")},
        {"an element of a number pushed alone",
         "    push.i.e 4\n    conv.i.v\n    pop.v.v local.n\n" + IndexIs(Number(0)) + PushAtIndex("local.n")},
        {"an element that is no struct bumped", Store(5, 0, "local.a") + At(0, 0) + BumpMemberAt("local.a")},
        {"a struct element without the member bumped",
         "    call.i @@NewObject@@ 0\n    push.i.e 0\n    pop.v.v local.a[]\n" + At(0, 0) + BumpMemberAt("local.a")},
        {"mod of numbers, whole and not, negative (a zero keeps the sign: 1 / -0)",
         "    push.i.e -7\n    conv.i.v\n    push.i.e 3\n    mod.i.v\n    call.i string 1\n"
         "    push.d 7.5\n    conv.d.v\n    push.i.e -2\n    mod.i.v\n    call.i string 1\n    add.v.v\n"
         "    push.i.e -6\n    conv.i.v\n    push.i.e 3\n    mod.i.v\n    push.d 1\n    conv.d.v\n    add.v.v\n"
         "    call.i string 1\n    add.v.v\n    push.d 1\n    conv.d.v\n    push.i.e -6\n    conv.i.v\n"
         "    push.i.e 3\n    mod.i.v\n    div.v.v\n    call.i string 1\n    add.v.v\n"},
        {"mod by an int32 zero", "    push.i.e 5\n    conv.i.v\n    push.i.e 0\n    mod.i.v\n"},
        {"mod by a number within 1e-10 of zero",
         "    push.i.e 5\n    conv.i.v\n    push.d 0.00000000001\n    conv.d.v\n    mod.v.v\n"},
    };
    // No expected results are written in the table: the two runs of each body are held against
    // each other. Failing cases therefore need no mark of their own, as their error message is
    // simply output that has to match.
    ExpectSameEnds(cases);
}

} // namespace
