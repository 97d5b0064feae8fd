// Binary and text files opened by number: slot limits, opening and closing,
// reading and writing in memory, what reaches the disk and when.
#include "FileBuiltinsTest.h"

#include "Files/Buffer/Buffer.h"

namespace {
class FileSlotsTest : public FileBuiltinsTest {};

// Slot numbers run from 1 to 31 and belong to one kind of file. With all 31 binary slots taken, a
// text file still opens, and as number 1.
TEST_F(FileSlotsTest, ThirtyOneFilesOfEachKind) {
    for (int i = 1; i <= 31; ++i) {
        const std::string name = "f" + std::to_string(i);
        // Each open gives the next number in turn. The count starts at 1, so 0 is never a valid
        // file and -1 is free to mean failure.
        ASSERT_EQ(CallReal("file_bin_open", {Str(name.c_str()), Real(1)}), i);
    }
    EXPECT_EQ(CallReal("file_bin_open", {Str("one_more"), Real(1)}), -1);
    EXPECT_EQ(errors.Take(), "Cannot open another file (maximum exceeded).");
    EXPECT_EQ(CallReal("file_text_open_write", {Str("t.txt")}), 1);
    // Closing number 7 leaves one gap in a full table, and the next open must fill exactly that
    // gap.
    EXPECT_EQ(CallReal("file_bin_close", {Real(7)}), 1);
    EXPECT_EQ(CallReal("file_bin_open", {Str("again"), Real(1)}), 7);
    // t.txt still holds text slot 1, so thirty more fit, at numbers 2 to 31. Texts opened from a
    // string take the same slots as text files on disk, which is why the read after them finds no
    // room.
    for (int i = 1; i <= 30; ++i) ASSERT_GE(CallReal("file_text_open_from_string", {Str("x")}), 2);
    EXPECT_EQ(CallReal("file_text_open_read", {Str("t.txt")}), -1);
    EXPECT_EQ(errors.Take(), "Cannot open another file (maximum exceeded).");
}

TEST_F(FileSlotsTest, BinaryFilesReachTheDiskWhenClosed) {
    EXPECT_EQ(CallReal("file_bin_open", {Str("missing.bin"), Real(0)}), -1);
    // A missing file is reported in the log, while a full table above goes through the error
    // report. Both give -1, so only the message tells them apart.
    EXPECT_EQ(TakeLog(), "Error opening binary file missing.bin\n");

    // The name is lower-cased on its way to the save area and the directory in it is made:
    // "Dir/Out.BIN" ends up as dir/out.bin.
    const double f = CallReal("file_bin_open", {Str("Dir/Out.BIN"), Real(1)});
    ASSERT_EQ(f, 1);
    // Only the low eight bits of a number are written: 0x142 becomes 0x42, the letter B, and -1
    // becomes 0xFF.
    for (int b : {0x41, 0x142, -1}) Call("file_bin_write_byte", {Real(f), Real(b)});
    EXPECT_FALSE(SaveFileExists("dir/out.bin"));
    EXPECT_EQ(CallReal("file_bin_position", {Real(f)}), 3);
    EXPECT_EQ(CallReal("file_bin_close", {Real(f)}), 1);
    EXPECT_EQ(SaveFile("dir/out.bin"), "AB\xFF");

    const double r = CallReal("file_bin_open", {Str("dir/out.bin"), Real(0)});
    // A file opened with mode 0 drops writes without an error. The size stays 3, the close gives 0
    // instead of 1, and the bytes on disk stay as they were.
    Call("file_bin_write_byte", {Real(r), Real(0x5A)});
    EXPECT_EQ(CallReal("file_bin_size", {Real(r)}), 3);
    // A position before the start is pulled up to 0.
    Call("file_bin_seek", {Real(r), Real(-5)});
    EXPECT_EQ(CallReal("file_bin_position", {Real(r)}), 0);
    // Position 2 is the last of the three bytes, 0xFF, which is read unsigned as 255. The next
    // read is past the end and gives 0, a value a real byte could have too, so the error is what
    // marks it.
    Call("file_bin_seek", {Real(r), Real(2)});
    EXPECT_EQ(CallReal("file_bin_read_byte", {Real(r)}), 255);
    EXPECT_EQ(CallReal("file_bin_read_byte", {Real(r)}), 0);
    EXPECT_EQ(errors.Take(), "Error reading byte.");
    EXPECT_EQ(CallReal("file_bin_close", {Real(r)}), 0);
    EXPECT_EQ(SaveFile("dir/out.bin"), "AB\xFF");

    // Read and write: rewrite empties it and switches to writing.
    const double rw = CallReal("file_bin_open", {Str("dir/out.bin"), Real(2)});
    // The read moves the position to 1 before the rewrite. A result of just "z" shows that the old
    // bytes are gone and that writing starts again at 0, without a gap.
    EXPECT_EQ(CallReal("file_bin_read_byte", {Real(rw)}), 0x41);
    Call("file_bin_rewrite", {Real(rw)});
    Call("file_bin_write_byte", {Real(rw), Real(0x7A)});
    EXPECT_EQ(CallReal("file_bin_close", {Real(rw)}), 1);
    EXPECT_EQ(SaveFile("dir/out.bin"), "z");
}

TEST_F(FileSlotsTest, UnopenedBinaryFilesAreErrors) {
    // The numbers cover slots in range that are not open, and values just outside the range: 0, -1
    // and 32.
    const struct {
        const char* builtin;
        std::vector<RValue> args;
        const char* message;
    } cases[] = {
        {"file_bin_close", {Real(3)}, "Trying to close unopened file."},
        {"file_bin_rewrite", {Real(0)}, "Trying to rewrite unopened file."},
        {"file_bin_seek", {Real(32), Real(0)}, "File is not opened."},
        {"file_bin_size", {Real(-1)}, "File is not opened."},
        {"file_bin_position", {Real(5)}, "File is not opened."},
        {"file_bin_read_byte", {Real(5)}, "File is not opened."},
        {"file_bin_write_byte", {Real(5), Real(1)}, "File is not opened."},
        {"file_text_close", {Real(0)}, "Trying to close text file that has not been opened."},
        {"file_text_close", {Real(32)}, "Trying to close text file that has not been opened."},
        {"file_text_readln", {Real(1)}, "File is not opened for reading."},
        {"file_text_eof", {Real(1)}, "File is not opened for reading."},
        {"file_text_writeln", {Real(1)}, "File not opened for writing."},
    };
    for (const auto& c : cases) {
        Call(c.builtin, c.args);
        EXPECT_EQ(errors.Take(), c.message) << c.builtin;
    }
    // Slot 4 is in range but empty, and closing it as a text file gives 0 silently. Only numbers
    // outside 1 to 31, such as the 0 and 32 above, are errors here, whereas closing an empty
    // binary slot is one even in range.
    EXPECT_EQ(CallReal("file_text_close", {Real(4)}), 0);
    EXPECT_FALSE(errors.Reported());
}

// The reading sequence over "ab", CR, LF, "cd" from a file and from a string.
TEST_F(FileSlotsTest, ReadingStopsAtLineEnds) {
    WriteSave("lines.txt", "ab\r\ncd");
    // Both files are opened before the first pass of the loop, so they sit in two slots at once
    // and must not disturb each other.
    for (double f : {CallReal("file_text_open_read", {Str("lines.txt")}),
                     CallReal("file_text_open_from_string", {Str("ab\r\ncd")})}) {
        ASSERT_GE(f, 1);
        EXPECT_EQ(CallText("file_text_read_string", {Real(f)}), "ab");
        // Reading a string stops in front of the CR and leaves it there. The line end is therefore
        // still ahead, and the readln after it returns "\r\n" alone.
        EXPECT_EQ(CallReal("file_text_eoln", {Real(f)}), 1);
        EXPECT_EQ(CallText("file_text_readln", {Real(f)}), "\r\n");
        EXPECT_EQ(CallReal("file_text_eof", {Real(f)}), 0);
        EXPECT_EQ(CallText("file_text_read_string", {Real(f)}), "cd");
        // "cd" has no line end after it, so reading it reaches the end of the file. Further reads
        // give empty text and no error.
        EXPECT_EQ(CallReal("file_text_eof", {Real(f)}), 1);
        EXPECT_EQ(CallText("file_text_readln", {Real(f)}), "");
        EXPECT_EQ(CallText("file_text_read_string", {Real(f)}), "");
        // Nothing was written, so the close gives 0; a written file gives 1.
        EXPECT_EQ(CallReal("file_text_close", {Real(f)}), 0);
    }
    EXPECT_FALSE(errors.Reported());
}

TEST_F(FileSlotsTest, ReadingLinesNumbersAndByteOrderMarks) {
    const double f = CallReal("file_text_open_from_string", {Str("x\n  12.5e1 more\nabc")});
    EXPECT_EQ(CallText("file_text_readln", {Real(f)}), "x\n");
    // Reading a number skips the blanks before it and takes the exponent: 12.5e1 is 125. It stops
    // at the first character that does not belong, so " more" is left for the next call.
    EXPECT_EQ(CallReal("file_text_read_real", {Real(f)}), 125);
    EXPECT_EQ(CallText("file_text_readln", {Real(f)}), " more\n");
    // Where no number starts, the result is 0 and nothing is consumed, so "abc" can still be read
    // as text.
    EXPECT_EQ(CallReal("file_text_read_real", {Real(f)}), 0);
    EXPECT_EQ(CallText("file_text_read_string", {Real(f)}), "abc");

    EXPECT_EQ(CallReal("file_text_open_from_string", {Real(3)}), -1);
    EXPECT_EQ(TakeLog(), "ERROR!!! :: wrong type for filename\n");

    const char* bom = "\xEF\xBB\xBFhi";
    WriteBundle("bom.txt", bom);
    // The three mark bytes are skipped only when the text comes from a file; a string keeps them.
    // The file exists only in the bundle, so this also shows reading falling back to it.
    const double fromFile = CallReal("file_text_open_read", {Str("bom.txt")});
    EXPECT_EQ(CallText("file_text_read_string", {Real(fromFile)}), "hi");
    const double fromText = CallReal("file_text_open_from_string", {Str(bom)});
    EXPECT_EQ(CallText("file_text_read_string", {Real(fromText)}), bom);

    EXPECT_EQ(CallReal("file_text_open_read", {Str("nowhere.txt")}), -1);
    EXPECT_EQ(TakeLog(), "ERROR!!! :: Failed to open file: nowhere.txt\n");
}

TEST_F(FileSlotsTest, WrittenTextEndsLinesWithCarriageReturns) {
    const double f = CallReal("file_text_open_write", {Str("out.txt")});
    // A lone "\n" is written as "\r\n", but the "\r\n" passed further down is not turned into
    // "\r\r\n".
    Call("file_text_write_string", {Real(f), Str("a\nb")});
    Call("file_text_writeln", {Real(f)});
    Call("file_text_write_string", {Real(f), Str("c\r\n")});
    // Each number is followed by one space, also the last. Large and small values take the
    // exponent form, so 1e7 becomes 1e+07.
    for (double x : {0.1, 1e7, -2.5, 1e-5}) Call("file_text_write_real", {Real(f), Real(x)});
    EXPECT_FALSE(SaveFileExists("out.txt"));
    EXPECT_EQ(CallReal("file_text_close", {Real(f)}), 1);
    EXPECT_EQ(SaveFile("out.txt"), "a\r\nb\r\nc\r\n0.1 1e+07 -2.5 1e-05 ");

    const double a = CallReal("file_text_open_append", {Str("out.txt")});
    Call("file_text_write_string", {Real(a), Str("!")});
    EXPECT_EQ(CallReal("file_text_close", {Real(a)}), 1);
    EXPECT_EQ(SaveFile("out.txt"), "a\r\nb\r\nc\r\n0.1 1e+07 -2.5 1e-05 !");
}

TEST_F(FileSlotsTest, AppendingToABundleFileStartsFromItsCopy) {
    WriteBundle("notes.txt", "from bundle\r\n");
    // The bundle is never written to. Its text is loaded first, and the close puts the old text
    // and the addition together into the save area.
    const double f = CallReal("file_text_open_append", {Str("notes.txt")});
    Call("file_text_write_string", {Real(f), Str("added")});
    EXPECT_EQ(CallReal("file_text_close", {Real(f)}), 1);
    EXPECT_EQ(SaveFile("notes.txt"), "from bundle\r\nadded");
    EXPECT_EQ(ReadRootFile("work/assets/notes.txt"), "from bundle\r\n");
}

// Names that would leave the save area open nothing and write nothing.
TEST_F(FileSlotsTest, NamesOutsideTheSaveAreaAreRefused) {
    // The second name goes down one level and up two, so a check of the beginning alone would not
    // catch it.
    for (const char* name : {"../escape.txt", "a/../../escape.txt", ""}) {
        EXPECT_EQ(CallReal("file_text_open_write", {Str(name)}), -1) << name;
        EXPECT_EQ(CallReal("file_bin_open", {Str(name), Real(1)}), -1) << name;
        EXPECT_EQ(CallReal("file_text_open_append", {Str(name)}), -1) << name;
    }
    TakeLog();
    // Both climbing names would land in .config, one level above the save area. The second path
    // makes sure they were not quietly moved inside it either.
    EXPECT_FALSE(RootFileExists("home/.config/escape.txt"));
    EXPECT_FALSE(RootFileExists("home/.config/TestGame/escape.txt"));
}

// Files still open when the runner shuts down are written like closed ones,
// text files included.
TEST_F(FileSlotsTest, ShutdownWritesFilesLeftOpen) {
    const double b = CallReal("file_bin_open", {Str("left.bin"), Real(1)});
    Call("file_bin_write_byte", {Real(b), Real(1)});
    const double t = CallReal("file_text_open_write", {Str("left.txt")});
    Call("file_text_write_string", {Real(t), Str("kept\n")});
    // Despite its name this call closes binary files as well, and frees their slots: the next
    // binary file gets number 1 again.
    FileText_CloseAll();
    EXPECT_EQ(SaveFile("left.bin"), std::string(1, '\x01'));
    EXPECT_EQ(SaveFile("left.txt"), "kept\r\n");
    EXPECT_EQ(CallReal("file_bin_open", {Str("next.bin"), Real(1)}), 1);
}

}  // namespace
