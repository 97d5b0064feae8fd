// An unpacking some of whose entries cannot be written (here: larger than
// the process may write to one file) tells every entry it could not write,
// whether its bytes were written by a helper thread or streamed, and leaves
// every other file whole: the new bytes, or the old file where the new one
// was refused, and no temporary behind.
#include "FileBuiltinsTest.h"

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace {

class ZipRefusedEntryWritesTest : public FileBuiltinsTest {};

// The most a child here may write to one file.
constexpr rlim_t kLargestWrite = 64 * 1024;

// "small.zip": 30 entries of 3,000 bytes each that do not compress, and
// among them six of 120 KB each (larger than the child may write, smaller
// than the largest entry read whole), in three directories; "old.zip": all
// of their names with a few bytes each; "mixed.zip": one entry of 300 KB
// first (larger than any entry read whole, so streamed), then those of
// "small.zip".
const char* const kMakeRefusedEntryArchives =
    "import sys, zipfile, random\n"
    "small = [(\"d%d/f%d.txt\" % (i % 3, i), random.Random(i).randbytes(3000)) for i in range(30)]\n"
    "big = [(\"d%d/big%d.bin\" % (i % 3, i), random.Random(100 + i).randbytes(120 * 1024)) for i in range(6)]\n"
    "entries = small[:5] + [e for i in range(6) for e in [big[i]] + small[5 + 4 * i:9 + 4 * i]] + small[29:]\n"
    "def make(name, entries):\n"
    "    z = zipfile.ZipFile(sys.argv[1] + name, \"w\", zipfile.ZIP_DEFLATED)\n"
    "    for n, b in entries: z.writestr(n, b)\n"
    "    z.close()\n"
    "make(\"small.zip\", entries)\n"
    "make(\"old.zip\", [(n, b\"old \" + n.encode()) for n, _ in entries])\n"
    "make(\"mixed.zip\", [(\"big.bin\", random.Random(99).randbytes(300 * 1024))] + entries)\n";

// Writes to "state.txt" how the files below "out" stand against the archive
// named by archive and "old.zip": "new N old M missing K other J", then the
// names of any files starting with a dot.
const char* const kCheckRefusedEntryTree =
    "import sys, os, zipfile\n"
    "dest = sys.argv[1] + \"out\"\n"
    "new = zipfile.ZipFile(sys.argv[1] + archive)\n"
    "old = zipfile.ZipFile(sys.argv[1] + \"old.zip\")\n"
    "oldNames = set(old.namelist())\n"
    "count = {\"new\": 0, \"old\": 0, \"missing\": 0, \"other\": 0}\n"
    "for n in new.namelist():\n"
    "    p = os.path.join(dest, n)\n"
    "    if not os.path.exists(p): count[\"missing\"] += 1; continue\n"
    "    b = open(p, \"rb\").read()\n"
    "    count[\"new\" if b == new.read(n) else \"old\" if n in oldNames and b == old.read(n) else \"other\"] += 1\n"
    "dots = sorted(f for d, _, fs in os.walk(dest) for f in fs if f.startswith(\".\"))\n"
    "open(sys.argv[1] + \"state.txt\", \"w\").write(\" \".join(\"%s %d\" % (k, v) for k, v in count.items()) + "
    "\"\".join(\"\\n\" + d for d in dots))\n";

}  // namespace

TEST_F(ZipRefusedEntryWritesTest, EveryEntryNotWrittenIsToldAndTheRestAreWhole) {
    ASSERT_EQ(RunPythonOnSaveArea(kMakeRefusedEntryArchives), 0) << kMakeRefusedEntryArchives;
    struct Case {
        const char* what;
        const char* before;  // an archive unpacked there first, or nullptr
        const char* archive;
        int entries;
        const char* state;  // as the checker writes it
    };
    const Case cases[] = {
        {"large entries among small ones, all read whole", nullptr, "small.zip", 36, "new 30 old 0 missing 6 other 0"},
        {"the same over old files", "old.zip", "small.zip", 36, "new 30 old 6 missing 0 other 0"},
        {"an entry streamed first, then entries read whole", nullptr, "mixed.zip", 37, "new 30 old 0 missing 7 other 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(savePrefix + "out");
        if (c.before != nullptr) {
            ASSERT_EQ(CallReal("zip_unzip", {Str(c.before), Str("out")}), 36);
            ASSERT_EQ(TakeLog(), "");
        }
        std::string told;
        const int status = RunInForkedCopy(
            [&] {
                // A write past the limit then fails with EFBIG instead of the signal.
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{kLargestWrite, kLargestWrite};
                const int limited = setrlimit(RLIMIT_FSIZE, &limit) == 0 ? 0 : 2;
                return limited | (CallReal("zip_unzip", {Str(c.archive), Str("out")}) == c.entries ? 0 : 4);
            },
            &told);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(RunPythonOnSaveArea("archive = \"" + std::string(c.archive) + "\"\n" + kCheckRefusedEntryTree), 0);
        EXPECT_EQ(SaveFile("state.txt"), c.state);
        // One line for each entry not written, and nothing else.
        const int notWritten = c.entries - 30;
        std::string expected;
        for (int i = 0; i < notWritten; ++i) expected += "UNZIP: Failed to write compressed file entry :o\n";
        EXPECT_EQ(told, expected);
    }
}
