// The byte stream: typed layout, hex text form, counted blocks and zlib.
#include "FilesTestEnv.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <zlib.h>

namespace {

// Each test drives a CStream through its public calls and compares the resulting bytes, sizes and
// positions. One position serves both writing and reading, so a stream that was just written is
// rewound with SetPosition(0) before it is read back, while ConvertFromString already leaves the
// position at 0. Hex shows the data up to the position, whereas Bytes shows the whole size
// whatever the position. The caller owns what the readers hand out: text goes back through
// MemoryManager::Free, and streams are deleted.
std::string Hex(const CStream& stream) {
    char* text = nullptr;
    stream.ConvertToString(&text);
    std::string copy = text != nullptr ? text : "<null>";
    MemoryManager::Free(text);
    return copy;
}

std::string Bytes(const CStream& stream) { return std::string(reinterpret_cast<const char*>(stream.GetMemory()), stream.GetSize()); }

}  // namespace

TEST(Stream, GrowsByDoubling) {
    CStream stream(0);
    // The third write needs 12 bytes, so 8 doubles to 16; the fourth fills those 16 exactly, and
    // the fifth needs 20 and gets 32.
    const int sizes[] = {4, 8, 16, 16, 32};
    for (int expected : sizes) {
        stream.WriteInteger(1);
        EXPECT_EQ(stream.GetSize(), expected);
    }
    CStream big(0);
    big.WriteString("hello world, this is long");
    // Where doubling is not enough the size becomes just what is needed: 4 bytes of count plus 25
    // characters, with no terminator.
    EXPECT_EQ(big.GetSize(), 29);
}

TEST(Stream, TypedValuesRoundTripThroughHexText) {
    CStream out(0);
    out.WriteInteger(103);
    out.WriteInteger(-2);
    out.WriteLong(-1234567890123LL);
    out.WriteReal(3.25);
    out.WriteBoolean(true);
    out.WriteBoolean(false);
    out.WriteString("h\xC3\xA9llo");
    out.WriteString("");
    out.WriteString(nullptr);
    const std::string hex = Hex(out);
    // Integers are laid out lowest byte first: 103 is 0x67, and -2 is 0xFFFFFFFE.
    EXPECT_EQ(hex.substr(0, 16), "67000000FEFFFFFF");

    CStream in(0);
    in.ConvertFromString(hex.c_str());
    // The spare room that doubling left in `out` is not part of the text, so the new size matches
    // the old position, not the old size.
    EXPECT_EQ(in.GetSize(), out.GetPosition());
    EXPECT_EQ(in.ReadInteger(), 103u);
    EXPECT_EQ(static_cast<int32_t>(in.ReadInteger()), -2);
    EXPECT_EQ(in.ReadLong(), -1234567890123LL);
    EXPECT_EQ(in.ReadReal(), 3.25);
    EXPECT_TRUE(in.ReadBoolean());
    EXPECT_FALSE(in.ReadBoolean());
    char* text = in.ReadString();
    EXPECT_STREQ(text, "h\xC3\xA9llo");
    MemoryManager::Free(text);
    // An empty string and a null one both read back as null; the stream does not keep them apart.
    EXPECT_EQ(in.ReadString(), nullptr);
    EXPECT_EQ(in.ReadString(), nullptr);
    EXPECT_EQ(in.ReadInteger(), 0u) << "past the end";
    EXPECT_EQ(in.GetPosition(), in.GetSize());
}

TEST(Stream, HexTextEdgeCases) {
    CStream two(0);
    two.WriteInteger(103);
    two.WriteInteger(2);
    EXPECT_EQ(Hex(two), "6700000002000000");
    CStream empty(0);
    EXPECT_EQ(Hex(empty), "<null>");
    CStream sized(16);
    EXPECT_EQ(Hex(sized), "<null>") << "only bytes before the position count";

    struct Case {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"0A0bZZ12", std::string("\x0A\x0B", 2)},
        {"ABC", std::string("\xAB", 1)},
        {"fF", std::string("\xFF", 1)},
        {"G0", ""},
        {"0", ""},
        {"00", std::string("\0", 1)},
    };
    for (const Case& c : cases) {
        CStream stream(0);
        // The 42 must vanish even when no pair decodes: for "G0" the stream ends up empty, not
        // unchanged.
        stream.WriteInteger(42);
        stream.ConvertFromString(c.text);
        EXPECT_EQ(Bytes(stream), c.bytes) << c.text;
        EXPECT_EQ(stream.GetPosition(), 0);
    }
    CStream unchanged(0);
    unchanged.WriteInteger(7);
    // Unlike text that fails to decode, an empty text leaves the old contents alone.
    unchanged.ConvertFromString("");
    EXPECT_EQ(unchanged.GetSize(), 4);
}

TEST(Stream, ShortDataIsNeverReadPast) {
    CStream stream(0);
    stream.ConvertFromString("010203");
    // A typed read that does not fit consumes nothing, which is why ReadBytes below still gets all
    // 3 bytes.
    EXPECT_EQ(stream.ReadInteger(), 0u) << "three bytes do not make an integer";
    EXPECT_EQ(stream.ReadLong(), 0);
    EXPECT_EQ(stream.GetPosition(), 0);
    uint8_t buffer[8];
    EXPECT_EQ(stream.ReadBytes(buffer, 8), 3);
    EXPECT_EQ(stream.ReadBytes(buffer, 8), 0);

    CStream truncated(0);
    truncated.ConvertFromString("0A000000616263");  // claims 10 bytes, holds 3
    char* text = truncated.ReadString();
    EXPECT_STREQ(text, "abc");
    MemoryManager::Free(text);

    CStream negative(0);
    negative.ConvertFromString("01020304");
    // The position goes before the start. Were it clamped to 0, the next read would give
    // 0x04030201 instead of 0.
    negative.Seek(-8, 1);
    EXPECT_EQ(negative.ReadInteger(), 0u);
    EXPECT_EQ(negative.ReadBytes(buffer, 4), 0);
    negative.Seek(100, 0);
    EXPECT_EQ(negative.ReadInteger(), 0u);
    EXPECT_EQ(Hex(negative), "01020304") << "a position past the end shows the data";
}

TEST(Stream, CountedBlocksAndCopies) {
    // 3 "xyz", then a count of 100 that claims more than the 2 bytes left.
    CStream source(0);
    // Layout: count 3 at offset 0, "xyz" at 4, count 0x64 at 7, "ab" at 11, 13 bytes in all.
    source.ConvertFromString("0300000078797A640000006162");
    ASSERT_EQ(source.GetSize(), 13);
    CStream* first = source.ReadStream();
    EXPECT_EQ(Bytes(*first), "xyz");
    EXPECT_EQ(first->GetPosition(), 0);
    delete first;
    CStream* rest = source.ReadStream();
    EXPECT_EQ(Bytes(*rest), "ab");
    delete rest;

    source.SetPosition(0);
    // 4 bytes of count plus 3 of data.
    EXPECT_EQ(source.SkipBlock(), 7);

    CStream window(0);
    source.SetPosition(4);
    // With `true` the window shares the source's memory instead of copying it, and the source's
    // position still moves on, from 4 to 7.
    EXPECT_EQ(window.CopyFrom(&source, 3, true), 3);
    EXPECT_TRUE(window.IsExternal());
    EXPECT_EQ(Bytes(window), "xyz");
    EXPECT_EQ(source.GetPosition(), 7);
    CStream clipped(0);
    source.SetPosition(11);
    EXPECT_EQ(clipped.CopyFrom(&source, 50, true), 2) << "a window never reaches past its source";

    CStream copy(0);
    source.SetPosition(4);
    EXPECT_EQ(copy.CopyFrom(&source, 3, false), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(copy.GetMemory()), 3), "xyz");
    CStream all(0);
    // A count of 0 means the whole source from its start, wherever its position is: it stands at 7
    // here, yet all 13 bytes are copied.
    EXPECT_EQ(all.CopyFrom(&source, 0, false), source.GetSize());
    EXPECT_EQ(source.GetPosition(), source.GetSize());
    // A stream that was a window takes copies into memory of its own.
    EXPECT_EQ(window.CopyFrom(&source, 0, false), source.GetSize());
    EXPECT_FALSE(window.IsExternal());
}

TEST(Stream, ZlibBlocksRoundTrip) {
    CStream original(0);
    for (int i = 0; i < 20000; ++i) original.WriteInteger(i % 251);
    CStream packed(0);
    ZCompressStream(&packed, &original);
    EXPECT_EQ(original.GetPosition(), 80000) << "the source position is kept";
    // Compressing left the position after the packed block, and decompressing reads its count from
    // the position.
    packed.SetPosition(0);
    CStream* unpacked = ZDecompressStream(&packed);
    ASSERT_NE(unpacked, nullptr);
    EXPECT_EQ(unpacked->GetPosition(), 0);
    // The unpacked size may exceed the 80000 bytes written, so only those are compared.
    ASSERT_GE(unpacked->GetSize(), 80000);
    EXPECT_EQ(std::memcmp(unpacked->GetMemory(), original.GetMemory(), 80000), 0);
    delete unpacked;
    EXPECT_EQ(packed.GetPosition(), packed.GetSize());
}

TEST(Stream, DecompressAcceptsPaddingAndRefusesDamage) {
    const std::string text = "a text that zlib will squeeze, a text that zlib will squeeze";
    uLongf length = compressBound(text.size());
    std::string zdata(length, '\0');
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(zdata.data()), &length, reinterpret_cast<const Bytef*>(text.data()), text.size()), Z_OK);
    // compressBound gave the worst case; compress then set `length` to what it really used.
    zdata.resize(length);

    CStream padded(0);
    // The count covers the 16 zero bytes too, so the decompressor has to stop at the end of the
    // zlib data, not of the block.
    padded.WriteInteger(static_cast<int32_t>(zdata.size() + 16));
    padded.WriteBytes(zdata.data(), static_cast<int>(zdata.size()));
    padded.WriteBytes(std::string(16, '\0').data(), 16);
    padded.SetPosition(0);
    CStream* result = ZDecompressStream(&padded);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(result->GetMemory()), text.size()), text);
    delete result;

    std::string damaged = zdata;
    // Bytes 0 and 1 are the zlib header. Damage from byte 4 on leaves that header valid, so the
    // failure has to come from the compressed data.
    damaged[4] ^= 0x55;
    damaged[5] ^= 0x55;
    const std::string inputs[] = {damaged, zdata.substr(0, zdata.size() / 2), "", std::string("\x78\x9C", 2)};
    for (const std::string& bad : inputs) {
        CStream stream(0);
        stream.WriteInteger(static_cast<int32_t>(bad.size()));
        stream.WriteBytes(bad.data(), static_cast<int>(bad.size()));
        stream.SetPosition(0);
        EXPECT_EQ(ZDecompressStream(&stream), nullptr);
    }
    CStream lying(0);
    lying.WriteInteger(1000);  // a count longer than the data
    lying.WriteBytes(zdata.data(), 4);
    lying.SetPosition(0);
    EXPECT_EQ(ZDecompressStream(&lying), nullptr);
}

TEST_F(FilesTest, StreamFilesGoThroughTheSaveArea) {
    CStream out(0);
    out.WriteString("payload");
    ASSERT_TRUE(out.SaveToFile("Streams/Out.bin"));
    // The name is lowered and its directory is made on the way; the file holds the 4-byte count
    // and then the 7 characters.
    EXPECT_EQ(ReadWholeFile(savePrefix + "streams/out.bin"), std::string("\x07\0\0\0payload", 11));
    EXPECT_FALSE(out.SaveToFile("../../outside.bin"));

    CStream in(0);
    // The offset 4 skips the count, leaving only the characters.
    in.LoadFromFile("streams/out.bin", 4);
    EXPECT_EQ(Bytes(in), "payload");
    WriteRootFile("work/assets/bundled.bin", "bundle");
    // The save area has no such file, so the bundle's copy is loaded.
    in.LoadFromFile("bundled.bin", 0);
    EXPECT_EQ(Bytes(in), "bundle");
    // An offset beyond the 6 bytes empties the stream; the "bundle" loaded before does not linger.
    in.LoadFromFile("bundled.bin", 99);
    EXPECT_EQ(in.GetSize(), 0);
    in.LoadFromFile("missing.bin", 0);
    EXPECT_EQ(in.GetSize(), 0);
    EXPECT_EQ(in.GetMemory(), nullptr);
}
