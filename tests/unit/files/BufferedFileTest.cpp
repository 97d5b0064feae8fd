// Buffered file handles: whole-file reads, in-memory edits, write-back at close.
#include "FilesTestEnv.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/LoadSaveFOpen.h"
#include "Platform/MemoryManager.h"
#include <string>

namespace {

// Opens files through LoadSaveFile handles and checks return values, positions and the bytes that
// end up on disk. Files placed in work/assets form the bundle, while LoadSave_WriteFile and
// handles opened for writing go to the save directory at savePrefix. Writes and seeks act on the
// handle's own buffer, and the close is what stores it. ReadAll drains a handle in chunks of seven
// bytes until a read returns 0, so longer content also checks that successive reads join up.
std::string ReadAll(LoadSaveFile* file) {
    std::string text;
    char chunk[7];
    size_t n;
    while ((n = LoadSaveFile_Read(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    return text;
}

}  // namespace

TEST_F(FilesTest, ReadHandlesPreferTheBundleAndHonourTheByteOrderMark) {
    WriteRootFile("work/assets/text.txt", "\xEF\xBB\xBFhi\r\nthere");
    // Opened with a capital although the file on disk is text.txt, so the name is lowered on the
    // way.
    LoadSaveFile* text = LoadSaveFile_Open("Text.txt", "rt");
    ASSERT_NE(text, nullptr);
    // Mode "rt" steps over the three bytes of the byte order mark; "rb" below returns them, along
    // with the \r\n, unchanged.
    EXPECT_EQ(LoadSaveFile_GetC(text), 'h');
    LoadSaveFile_Close(text);

    LoadSaveFile* binary = LoadSaveFile_Open("text.txt", "rb");
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(ReadAll(binary), "\xEF\xBB\xBFhi\r\nthere");
    EXPECT_TRUE(LoadSaveFile_Eof(binary));
    EXPECT_FALSE(LoadSaveFile_Close(binary)) << "a read handle writes nothing";

    // Puts a file of the same name in the save directory; the next open must still read the
    // bundle's copy.
    ASSERT_TRUE(LoadSave_WriteFile("text.txt", "save copy", 9));
    LoadSaveFile* bundleFirst = LoadSaveFile_Open("text.txt", "r");
    // Plain "r" keeps the mark, so the text starts at offset 3.
    EXPECT_EQ(ReadAll(bundleFirst).substr(3, 2), "hi");
    LoadSaveFile_Close(bundleFirst);
    ASSERT_TRUE(LoadSave_WriteFile("only_saved.txt", "saved", 5));
    LoadSaveFile* saved = LoadSaveFile_Open("only_saved.txt", "r");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(ReadAll(saved), "saved");
    LoadSaveFile_Close(saved);

    EXPECT_EQ(LoadSaveFile_Open("missing.txt", "r"), nullptr);
    EXPECT_EQ(LoadSaveFile_Open("../outside.txt", "r"), nullptr);
    EXPECT_EQ(LoadSaveFile_Open(nullptr, "r"), nullptr);
}

TEST_F(FilesTest, GetCEolnAndEnd) {
    // The explicit length of 3 sets the file size that the final position check counts from.
    WriteRootFile("work/assets/bytes.bin", std::string("a\xE9\n", 3));
    LoadSaveFile* file = LoadSaveFile_Open("bytes.bin", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(LoadSaveFile_Eoln(file));
    EXPECT_EQ(LoadSaveFile_GetC(file), 'a');
    // The byte comes back as a signed char: 0xE9 is 233, and 233 - 256 = -23. Only 0xFF would look
    // like the -1 given at the end.
    EXPECT_EQ(LoadSaveFile_GetC(file), -23);
    // The check looks at the next byte without taking it, so the newline is still there for the
    // following GetC.
    EXPECT_TRUE(LoadSaveFile_Eoln(file));
    EXPECT_EQ(LoadSaveFile_GetC(file), '\n');
    EXPECT_TRUE(LoadSaveFile_Eof(file));
    EXPECT_TRUE(LoadSaveFile_Eoln(file));
    EXPECT_EQ(LoadSaveFile_GetC(file), -1);
    // Three bytes were read and the fourth GetC failed, yet the position went from 3 to 4.
    EXPECT_EQ(LoadSaveFile_Tell(file), 4) << "reading at the end still moves on";
    LoadSaveFile_Close(file);
}

TEST_F(FilesTest, ReadRealSkipsBlanksAndStopsAtTheData) {
    WriteRootFile("work/assets/numbers.txt", "  12.5\n-3e2 x 7");
    LoadSaveFile* file = LoadSaveFile_Open("numbers.txt", "r");
    ASSERT_NE(file, nullptr);
    double value = 0;
    // The result is the length of the number without the blanks before it: "12.5" and "-3e2" are
    // four characters each.
    EXPECT_EQ(LoadSaveFile_ReadReal(file, &value), 4);
    EXPECT_EQ(value, 12.5);
    EXPECT_EQ(LoadSaveFile_ReadReal(file, &value), 4);
    EXPECT_EQ(value, -300.0);
    value = 99;
    // The failed read has skipped the blank and stopped at x, and it leaves value alone. The GetC
    // below then takes the x, which frees the way to the 7.
    EXPECT_EQ(LoadSaveFile_ReadReal(file, &value), 0) << "x is not a number";
    EXPECT_EQ(value, 99);
    LoadSaveFile_GetC(file);
    EXPECT_EQ(LoadSaveFile_ReadReal(file, &value), 1) << "the last number ends with the data";
    EXPECT_EQ(value, 7);
    EXPECT_EQ(LoadSaveFile_ReadReal(file, &value), 0);
    LoadSaveFile_Close(file);

    WriteRootFile("work/assets/long.txt", "1" + std::string(300, '0'));
    LoadSaveFile* longNumber = LoadSaveFile_Open("long.txt", "r");
    // A 1 and 300 zeros make 301 characters; cutting the digits short would give a smaller value
    // than 1e300.
    EXPECT_EQ(LoadSaveFile_ReadReal(longNumber, &value), 301);
    EXPECT_EQ(value, 1e300);
    LoadSaveFile_Close(longNumber);
}

TEST_F(FilesTest, WriteHandlesReachTheDiskOnlyAtClose) {
    LoadSaveFile* file = LoadSaveFile_Open("Out/Log.txt", "w");
    ASSERT_NE(file, nullptr);
    // Six characters go in and seven bytes are counted, because the lone \n becomes \r\n while the
    // existing \r\n stays as it is. The second text grows from 4 to 5 in the same way.
    EXPECT_EQ(LoadSaveFile_WriteText(file, "a\nb\r\nc"), 7u);
    EXPECT_EQ(LoadSaveFile_WriteText(file, "\nend"), 5u);
    EXPECT_FALSE(RootFileExists("home/.config/TestGame/out/log.txt"));
    EXPECT_TRUE(LoadSaveFile_Close(file));
    EXPECT_EQ(ReadWholeFile(savePrefix + "out/log.txt"), "a\r\nb\r\nc\r\nend");

    LoadSaveFile* never = LoadSaveFile_Open("never.txt", "w");
    LoadSaveFile_Write("x", 1, 1, never);
    LoadSaveFile* other = LoadSaveFile_Open("never.txt", "w");
    LoadSaveFile_Write("yy", 1, 2, other);
    EXPECT_TRUE(LoadSaveFile_Close(other));
    // This handle was opened first but closes last, so its single "x" replaces the whole "yy" the
    // other one stored.
    EXPECT_TRUE(LoadSaveFile_Close(never));
    EXPECT_EQ(ReadWholeFile(savePrefix + "never.txt"), "x") << "each handle writes its own buffer at its close";

    // Unlike a read, opening a path outside the save directory for writing gives a handle; the
    // refusal comes at the close, which returns false and creates nothing.
    LoadSaveFile* escape = LoadSaveFile_Open("../../escape.txt", "w");
    ASSERT_NE(escape, nullptr);
    EXPECT_FALSE(LoadSaveFile_Close(escape));
    EXPECT_FALSE(RootFileExists("home/escape.txt"));
}

TEST_F(FilesTest, AppendAndUpdateKeepExistingContent) {
    LoadSaveFile* created = LoadSaveFile_Open("log.txt", "a+");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(LoadSaveFile_Tell(created), 0);
    // Closing writes the file even though nothing was put into the buffer.
    EXPECT_TRUE(LoadSaveFile_Close(created));
    EXPECT_TRUE(RootFileExists("home/.config/TestGame/log.txt"));

    ASSERT_TRUE(LoadSave_WriteFile("log.txt", "old", 3));
    LoadSaveFile* append = LoadSaveFile_Open("log.txt", "a");
    EXPECT_EQ(LoadSaveFile_Tell(append), 3);
    LoadSaveFile_Write("+new", 1, 4, append);
    EXPECT_TRUE(LoadSaveFile_Close(append));
    EXPECT_EQ(ReadWholeFile(savePrefix + "log.txt"), "old+new");

    // Updating in place keeps the bytes that were neither read nor written.
    LoadSaveFile* update = LoadSaveFile_Open("log.txt", "r+");
    // Origin 0 counts from the start, so the one byte written replaces the l of "old+new" and the
    // rest is stored again as loaded.
    LoadSaveFile_Seek(update, 1, 0);
    LoadSaveFile_Write("L", 1, 1, update);
    EXPECT_TRUE(LoadSaveFile_Close(update));
    EXPECT_EQ(ReadWholeFile(savePrefix + "log.txt"), "oLd+new");
}

TEST_F(FilesTest, SeekFollowsTheBufferRules) {
    ASSERT_TRUE(LoadSave_WriteFile("ten.bin", "0123456789", 10));
    LoadSaveFile* file = LoadSaveFile_Open("ten.bin", "r");
    const struct {
        int64_t offset;
        int origin;
        int64_t position;
    } steps[] = {{4, 0, 4}, {-10, 1, 0}, {3, 1, 3}, {2, 2, 8}, {-5, 2, 10}, {50, 2, 0}, {-1, 0, 0}, {20, 0, 20}, {1, 7, 20}};
    // The steps run in order on one handle, since origin 1 counts from the last position: 4 - 10
    // stops at 0. Origin 2 subtracts from the size, so 2 gives 10 - 2 = 8, and -5 would give 15
    // but stops at 10. Origin 0 may pass the end, as 20 does, and the unknown origin 7 moves
    // nothing.
    for (const auto& s : steps) EXPECT_EQ(LoadSaveFile_Seek(file, s.offset, s.origin), s.position) << s.offset << " " << s.origin;
    char byte;
    // The position is 20 in ten bytes of data, so the read returns nothing and the handle is at
    // its end.
    EXPECT_EQ(LoadSaveFile_Read(&byte, 1, 1, file), 0u);
    EXPECT_TRUE(LoadSaveFile_Eof(file));
    LoadSaveFile_Close(file);
}

TEST_F(FilesTest, ProcessBundleFileHandsOverTheData) {
    WriteRootFile("work/assets/blob.bin", "blob");
    struct Seen {
        std::string data;
        bool called = false;
        bool null = false;
    } seen;
    auto callback = [](void* data, uint32_t size, void* user) {
        auto* s = static_cast<Seen*>(user);
        s->called = true;
        s->null = data == nullptr;
        if (data != nullptr) s->data.assign(static_cast<char*>(data), size);
        // The callback owns the data and has to free it; for a missing file this passes a null
        // pointer.
        MemoryManager::Free(data);
    };
    EXPECT_TRUE(LoadSave_ProcessBundleFile("blob.bin", callback, &seen));
    EXPECT_EQ(seen.data, "blob");
    seen = Seen{};
    // A missing file still counts as processed: the callback runs with null data and the result is
    // true. Only a null name or a null callback gives false.
    EXPECT_TRUE(LoadSave_ProcessBundleFile("none.bin", callback, &seen));
    EXPECT_TRUE(seen.called && seen.null);
    EXPECT_FALSE(LoadSave_ProcessBundleFile(nullptr, callback, &seen));
    EXPECT_FALSE(LoadSave_ProcessBundleFile("blob.bin", nullptr, &seen));
}
