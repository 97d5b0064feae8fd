// The code, variable and function chunks: fix-up chains patched in place,
// damaged chains refused, old opcodes rewritten.
#include <vector>

#include "Files/Code/Code_Chunks.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Script/Script_Main.h"
#include "VMTestEnv.h"
#include "tests/support/AssembleCode.h"

namespace {

using Chunks = VMTest;

// One decoded instruction: `extra` holds the operand words after the first and stays empty for a
// one-word instruction.
struct Instruction {
    uint32_t word;
    std::vector<uint32_t> extra;
};

// Walks the loaded code records by index until Code_GetRecord fails, so it sees the words as the
// load has patched them. An unknown name gives an empty vector, hence the size checks before
// callers index the result.
std::vector<Instruction> Decode(const char* codeName) {
    std::vector<Instruction> out;
    for (int32_t i = 0;; ++i) {
        CodeRecord record;
        if (!Code_GetRecord(i, &record)) break;
        if (record.name == nullptr || std::string(record.name) != codeName) continue;
        for (int32_t pos = 0; pos < record.length;) {
            Instruction in{record.words[pos / 4], {}};
            uint32_t length = vm::InstructionLength(in.word);
            // Lengths and positions count bytes while `words` is indexed by 32-bit word, hence the
            // divisions by 4. The loop starts at 4 because the first word is already in `in.word`.
            for (uint32_t at = 4; at < length; at += 4) in.extra.push_back(record.words[(pos + at) / 4]);
            out.push_back(in);
            pos += static_cast<int32_t>(length);
        }
    }
    return out;
}

// In f, counting instructions from 0, a occurs at 0, 2 and 3, b at 1 and 4, and g at 5, 7 and 9,
// so each name has a site beyond its first that is reached only by following the chain.
const char* kChains = R"(
[script g]
    push.i.e 0
    conv.i.v
    ret.v
[script f locals=1]
    push.v self.a
    push.v global.b
    pop.v.v self.a[]{w}
    push.v self.a
    pop.v.v global.b
    call.i g 0
    popz.v
    pushref fn:g
    popz.v
    call.i g 0
    ret.v
)";

TEST_F(Chunks, EveryOccurrenceOfAChainGetsTheIdAndKeepsItsFlags) {
    ASSERT_TRUE(Load(kChains)) << output;
    int32_t a = Variable_FindSlotId("a"), b = Variable_FindSlotId("b");
    int32_t g = Script_FindIdByName("g");
    // Variable_FindSlotId gives -1 for an unknown name, so the lower bound also proves that the
    // name was registered.
    ASSERT_GE(a, 100000);
    ASSERT_GE(b, 100000);
    ASSERT_NE(a, b);
    std::vector<Instruction> code = Decode("qxn_Script_f");
    ASSERT_EQ(code.size(), 11u);
    // The flags share the operand word with the id. The array access at instruction 2 must keep
    // VARREF_ACCESS where the plain sites keep VARREF_NO_INDEX.
    uint32_t plain = vm::VARREF_SCOPE_IN_WORD | vm::VARREF_NO_INDEX;
    EXPECT_EQ(code[0].extra[0], plain | static_cast<uint32_t>(a));
    EXPECT_EQ(code[1].extra[0], plain | static_cast<uint32_t>(b));
    EXPECT_EQ(code[2].extra[0], vm::VARREF_SCOPE_IN_WORD | vm::VARREF_ACCESS | static_cast<uint32_t>(a));
    EXPECT_EQ(code[3].extra[0], plain | static_cast<uint32_t>(a));
    EXPECT_EQ(code[4].extra[0], plain | static_cast<uint32_t>(b));
    EXPECT_EQ(code[5].extra[0], static_cast<uint32_t>(g));
    // A pushref site receives the asset word of a script.
    EXPECT_EQ(code[7].extra[0], (5u << 24) | static_cast<uint32_t>(g));
    EXPECT_EQ(code[9].extra[0], static_cast<uint32_t>(g));
}

// Returns the game with the first occurrence of the variable chunk's first
// record redirected.
std::vector<uint8_t> WithFirstVariableSite(uint32_t offset) {
    std::vector<uint8_t> file = BuildGame(kChains);
    size_t vari = ChunkData(file, "VARI");
    // The chunk data opens with a 12-byte head, followed by records of 20 bytes. The word at byte
    // 16 of a record is the file offset of its first occurrence.
    SetFileU32(file, vari + 12 + 16, offset);
    return file;
}

TEST_F(Chunks, DamagedChainsFailTheLoad) {
    std::vector<uint8_t> file = BuildGame(kChains);
    size_t vari = ChunkData(file, "VARI");
    // `first` locates the instruction word. Until the load patches it, the operand word at `first
    // + 4` holds the distance to the next occurrence below its flag bits.
    uint32_t first = FileU32(file, vari + 12 + 16);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* message;
    };
    std::vector<Case> cases;
    // Offset 8 lies inside the file but before any code, so a check against the file size alone
    // would accept it.
    cases.push_back({"first occurrence outside the code", WithFirstVariableSite(8), "lies outside the code"});
    // This value is still positive as a signed 32-bit number, so a test for negative offsets would
    // not catch it.
    cases.push_back({"first occurrence past the file", WithFirstVariableSite(0x7FFFFFF0u), "lies outside the code"});
    // A distance of 0 names the same site again.
    std::vector<uint8_t> loop = file;
    SetFileU32(loop, first + 4, FileU32(loop, first + 4) & 0xF0000000u);
    cases.push_back({"a chain that loops", loop, "loop"});
    // A distance that leaves the code.
    std::vector<uint8_t> away = file;
    // The mask keeps the top four bits of the operand word and replaces the rest with a distance
    // far larger than this small game.
    SetFileU32(away, first + 4, (FileU32(away, first + 4) & 0xF0000000u) | 0x07FFFFF0u);
    cases.push_back({"a distance out of the code", away, "lies outside the code"});
    // Two records sharing their first site.
    std::vector<uint8_t> shared = file;
    // 12 + 20 + 16 is the first-occurrence field of the second record. A site already taken by
    // another chain is reported with the same message as a loop.
    SetFileU32(shared, vari + 12 + 20 + 16, first);
    cases.push_back({"two chains through one site", shared, "loop"});
    for (Case& c : cases) {
        EXPECT_FALSE(Load(c.file)) << c.what;
        EXPECT_NE(output.find(c.message), std::string::npos) << c.what << ": " << output;
    }
}

TEST_F(Chunks, AFunctionNameNothingHasEndsTheProcess) {
    std::vector<uint8_t> file = BuildGame(R"(
[init]
    call.i no_such_function 0
    popz.v
)");
    // EXPECT_EXIT runs the load in a child process, since the exit would otherwise end the test
    // program. The empty pattern accepts whatever is printed.
    EXPECT_EXIT(Load(file), ::testing::ExitedWithCode(1), "");
}

TEST_F(Chunks, VariableChunkHeadAndRecordList) {
    // The instance count 0 gives new instances and structs 2 slots.
    ASSERT_TRUE(Load(R"(
[variables global=0 instance=0 locals=0]
unused
[init]
    push.i.e 0
    pop.v.i self.a
)"));
    EXPECT_EQ(Variable_InstanceSlotCount(), 2u);
    // No instruction refers to this variable, yet its record alone must register the name.
    EXPECT_GE(Variable_FindSlotId("unused"), 100000);

    // A record whose name is 0 ends the list, even when more follow.
    std::vector<uint8_t> file = BuildGame(R"(
[variables]
first
second
[init]
    push.i.e 0
    popz.i
)");
    // 12 + 20 is the start of the second record, where its name offset lies.
    SetFileU32(file, ChunkData(file, "VARI") + 12 + 20, 0);
    ASSERT_TRUE(Load(file)) << output;
    EXPECT_GE(Variable_FindSlotId("first"), 100000);
    EXPECT_EQ(Variable_FindSlotId("second"), -1);
}

TEST(LegacyOpcodes, RemapTable) {
    struct Case {
        uint32_t old;
        uint32_t remapped;
    };
    // Worked through for the first row: 0x13 - 0x10 = 3 is the comparison kind, which moves to
    // bits 8-15 under the opcode byte 0x15, while the type byte 0x52 stays. The other rows change
    // at most the opcode byte: 0x41 + 4 = 0x45, 0xDA - 1 = 0xD9.
    const Case cases[] = {
        {0x13520000u, 0x15520300u},  // comparison 3 becomes set with kind 3 in bits 8-15
        {0x11000000u, 0x15000100u},  // comparison 1
        {0x16000000u, 0x15000600u},  // comparison 6
        {0x41550000u, 0x45550000u},  // pop
        {0xDA020001u, 0xD9020001u},  // call
        {0xB7000003u, 0xB6000003u},  // b
        {0x80050000u, 0x80050000u},  // push keeps slot 0
        {0x9F050000u, 0x9F050000u},  // the old pop-null keeps its byte
        {0xFF0FFFF6u, 0xFF0FFFF6u},  // break
        {0x0C550000u, 0x10550000u},  // old + 4
    };
    for (const Case& c : cases) EXPECT_EQ(vm::RemapLegacyWord(c.old), c.remapped) << std::hex << c.old;
}

TEST_F(Chunks, OldBytecodeIsRewrittenWhenTheCodeChunkIsRead) {
    ASSERT_TRUE(Load(R"(
[header]
bytecode_version = 14
[script f]
    push.e 1
    conv.i.v
    push.e 2
    conv.i.v
    set.v.v lt
    conv.b.v
    ret.v
)")) << output;
    std::vector<Instruction> code = Decode("qxn_Script_f");
    ASSERT_EQ(code.size(), 7u);
    // Instruction 4 is the comparison. Its expected word is assembled here without the version
    // header, so the two match only if the load rewrote the old form.
    EXPECT_EQ(code[4].word, AssembleCode("set.v.v lt").words.at(0)) << std::hex << code[4].word;
    RValue result = Run("f");
    EXPECT_EQ(result.kind, static_cast<uint32_t>(KIND_BOOL));
    // 1 < 2 holds, so running the script also shows that the comparison kept its kind and operand
    // order.
    EXPECT_EQ(result.real, 1.0);
}

} // namespace
