// Zip archives: unpacking at once and in the background (archives made by
// Python's zipfile, hostile ones among them), building and saving archives
// (checked with `unzip -t` and `zipcmp`), and the one Save-Load event that
// ends each background chain.
#include "FileBuiltinsTest.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Networking/HttpRequest.h"
#include "Files/Networking/Networking.h"
#include "Files/Support/Support_DSMap.h"
#include "Files/Support/Support_DSTables.h"
#include "Files/Support/Support_Sleep.h"
#include "Platform/JobManager.h"
#include "Platform/Mutex.h"

namespace {

// The tests call the zip functions by name, as a game would, on archives that short Python
// programs write into the save area or the bundle. Background calls return an id at once and
// finish through a list of requests that worker jobs and the main thread share. ZipBuiltinsTest
// supplies the job manager they need and plays the frame's part: Pump takes finished requests off
// that list and turns their result maps into Event records, which a test matches to its call by
// id. In the events checked here, status 0 is success and -1 failure.
struct Event {
    int kind;
    double id;
    double status;
};

class ZipBuiltinsTest : public FileBuiltinsTest {
protected:
    void SetUp() override {
        FileBuiltinsTest::SetUp();
        m_manager = std::make_unique<JobManager>();
        m_manager->Init();
        // The global is only a borrowed pointer; m_manager keeps ownership, so TearDown has to
        // clear the global.
        g_JobManager = m_manager.get();
        GCRootContainer_Create();
    }
    void TearDown() override {
        // This comes first because it waits for archive jobs and writes queued saves, which needs
        // the job manager still running. The request list, buffers and maps are torn down only
        // after the workers have stopped.
        FileText_CloseAll();
        m_manager->Shutdown();
        g_JobManager = nullptr;
        Http_Shutdown();
        Buffer_FreeAll();
        DS_FreeAll();
        FileBuiltinsTest::TearDown();
    }

    // Runs a Python program with the save area's and the bundle's paths as
    // its arguments.
    void Python(const std::string& program) {
        // The program stands between single quotes in the shell command, so it must not contain
        // one itself; the Python sources here use double quotes throughout. Both paths end in a
        // slash, so a program can append a file name directly.
        const std::string command = "python3 -c '" + program + "' '" + savePrefix + "' '" + root + "/work/assets/'";
        ASSERT_EQ(std::system(command.c_str()), 0) << program;
    }
    static int Shell(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()); }

    // One async pass as the frame runs it, recording the Save-Load events
    // instead of delivering them.
    std::vector<Event> Pump() {
        std::vector<Event> events;
        // The mutex is held for the whole pass, so the pre-steps and process callbacks run under
        // it.
        Mutex* mutex = Http_RequestMutex();
        mutex->Lock();
        // A reference to the list's own head pointer, so that unlinking the first request changes
        // the real list and not a local copy.
        HTTP_REQ_CONTEXT*& head = Http_RequestListHead();
        for (HTTP_REQ_CONTEXT *request = head, *previous = nullptr; request != nullptr;) {
            // The pre-step runs before the state is looked at, so a request that it completes is
            // handled in this same pass.
            if (request->m_pPreStep != nullptr) request->m_pPreStep(request);
            if (request->m_State != HTTP_STATE_DONE) {
                previous = request;
                request = request->m_pNext;
                continue;
            }
            (previous != nullptr ? previous->m_pNext : head) = request->m_pNext;
            // The request is already unlinked when its callback runs, so it can be deleted
            // afterwards. The map stays -1 if the callback makes none.
            int32_t map = -1;
            const int kind = request->m_pProcess(request, request->m_pUserData, &map);
            // Kinds below 60 are processed but not recorded. The values are read here because the
            // map is destroyed next.
            if (kind >= 60) events.push_back(Event{kind, MapNumber(map, "id"), MapNumber(map, "status")});
            if (map >= 0) DS_MapDestroy(map);
            delete request;
            // The callback may have changed the list, so the walk starts over from the head
            // instead of trusting saved neighbours. Unfinished requests at the front get their
            // pre-step again as a result.
            request = head;
            previous = nullptr;
        }
        mutex->Unlock();
        return events;
    }
    // Pumps until an event arrives (the workers finish in their own time).
    std::vector<Event> PumpUntilEvent() {
        // The number of passes is bounded, so a lost event shows as an empty result, which fails
        // the callers' size check instead of hanging the run. Pump has released the mutex before
        // each sleep.
        for (int i = 0; i < 5000; ++i) {
            std::vector<Event> events = Pump();
            if (!events.empty()) return events;
            Support_Sleep(1000, false);
        }
        return {};
    }

private:
    static double MapNumber(int32_t index, const char* key) {
        CDS_Map* map = DS_GetMap(index);
        RValue k;
        RValue_InitString(&k, key);
        DsMapNode* node = map != nullptr ? map->Find(&k) : nullptr;
        RValue_Free(&k);
        // -999 marks a missing map or key; it matches neither of the statuses the tests expect, 0
        // and -1.
        return node != nullptr ? node->value.real : -999;
    }
    std::unique_ptr<JobManager> m_manager;
};

// An archive with ordinary, nested, empty, duplicate and hostile entries.
const char* const kMakeArchive =
    "import sys, zipfile\n"
    "z = zipfile.ZipFile(sys.argv[1] + \"pack.zip\", \"w\", zipfile.ZIP_DEFLATED)\n"
    "z.writestr(\"a.txt\", \"alpha\")\n"
    "z.writestr(\"Dir/B.txt\", \"beta\" * 1000)\n"
    "z.writestr(\"../evil.txt\", \"x\")\n"
    "z.writestr(\"x/..\\\\../..\\\\../pwn.txt\", \"x\")\n"
    "z.writestr(\"/abs.txt\", \"x\")\n"
    "z.writestr(\"dir/..\", \"x\")\n"
    "z.writestr(\"empty.txt\", \"\")\n"
    "z.writestr(\"dup.txt\", \"first\")\n"
    "z.writestr(\"dup.txt\", \"second\")\n"
    "z.writestr(\"win\\\\path.txt\", \"w\")\n"
    "z.close()\n";

TEST_F(ZipBuiltinsTest, UnzipWritesSafeEntriesOnlyBelowTheDestination) {
    Python(kMakeArchive);
    // The result counts every entry of the archive, not the files written: the four suspicious
    // ones, the empty one and both "dup.txt" entries are among the 10.
    EXPECT_EQ(CallReal("zip_unzip", {Str("pack.zip"), Str("Out")}), 10);
    // The destination "Out" and the entry "Dir/B.txt" both come out in lower case.
    EXPECT_EQ(SaveFile("out/a.txt"), "alpha");
    std::string beta;
    for (int i = 0; i < 1000; ++i) beta += "beta";
    EXPECT_TRUE(SaveFile("out/dir/b.txt") == beta);
    EXPECT_EQ(SaveFile("out/dup.txt"), "second");
    // A backslash in an entry name separates directories just as a slash does, which is why the
    // mixed "x/..\../" name also has to be recognised as climbing out.
    EXPECT_EQ(SaveFile("out/win/path.txt"), "w");
    EXPECT_FALSE(SaveFileExists("out/empty.txt"));
    const std::string log = TakeLog();
    for (const char* name : {"../evil.txt", "x/..\\../..\\../pwn.txt", "/abs.txt", "dir/.."})
        EXPECT_NE(log.find("UNZIP: Suspicious zip entry file will be ignored: " + savePrefix + "out/" + name + "\n"),
                  std::string::npos)
            << name << "\n" << log;
    // Nothing outside the destination: the whole tree holds what was unpacked.
    char listing[4096] = {};
    // The search starts at the test's root, above the save area, so a file that escaped the
    // destination would appear. Sorting in the C locale keeps the order the same on every machine.
    FILE* pipe = popen(("cd " + root + " && find . -type f | LC_ALL=C sort").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    // One byte fewer than the buffer is read, so the zero it was initialised with still ends the
    // text.
    fread(listing, 1, sizeof listing - 1, pipe);
    pclose(pipe);
    EXPECT_EQ(std::string(listing),
              "./home/.config/TestGame/out/a.txt\n./home/.config/TestGame/out/dir/b.txt\n"
              "./home/.config/TestGame/out/dup.txt\n./home/.config/TestGame/out/win/path.txt\n"
              "./home/.config/TestGame/pack.zip\n");
}

TEST_F(ZipBuiltinsTest, BadArchivesGiveZero) {
    EXPECT_EQ(CallReal("zip_unzip", {Str("missing.zip"), Str("out")}), 0);
    EXPECT_EQ(TakeLog(), "Unable to open " + savePrefix + "missing.zip for decompression\n");
    WriteSave("junk.zip", "PK\x03\x04 not really an archive");
    EXPECT_EQ(CallReal("zip_unzip", {Str("junk.zip"), Str("out")}), 0);
    // A central directory cut short.
    Python("import sys, zipfile\n"
           "z = zipfile.ZipFile(sys.argv[1] + \"cut.zip\", \"w\")\n"
           "z.writestr(\"f.txt\", \"data\")\n"
           "z.close()\n"
           "b = open(sys.argv[1] + \"cut.zip\", \"rb\").read()\n"
           "open(sys.argv[1] + \"cut.zip\", \"wb\").write(b[:-10])\n");
    // The end record of a zip is at least 22 bytes long, so losing the last 10 bytes leaves it
    // incomplete.
    EXPECT_EQ(CallReal("zip_unzip", {Str("cut.zip"), Str("out")}), 0);
    // An archive that cannot be opened must not even create its destination directory.
    EXPECT_FALSE(SaveFileExists("out"));
    // A bundle archive unpacks into the save area.
    Python("import sys, zipfile\n"
           "z = zipfile.ZipFile(sys.argv[2] + \"b.zip\", \"w\")\n"
           "z.writestr(\"in.txt\", \"bundled\")\n"
           "z.close()\n");
    // An empty destination is the save area itself. The archive is found in the bundle, but its
    // contents are not written there.
    EXPECT_EQ(CallReal("zip_unzip", {Str("b.zip"), Str("")}), 1);
    EXPECT_EQ(SaveFile("in.txt"), "bundled");
}

// The largest peak resident size this process has had, in KiB.
long PeakResidentKiB() {
    // VmHWM is the kernel's high-water mark and does not fall when memory is freed, so a brief
    // peak during unpacking is still seen afterwards. If the file or the line is missing the
    // result is -1, which the test's check for a positive figure catches.
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
    std::fclose(status);
    return kib;
}

// An archive of 1.4 MB holding 300 MiB of zeros is written through a buffer of
// fixed size, never held whole.
TEST_F(ZipBuiltinsTest, ALargeEntryUnpacksInBoundedMemory) {
    constexpr long kSize = 300L << 20;
    Python("import sys, zipfile\n"
           "z = zipfile.ZipFile(sys.argv[1] + \"zeros.zip\", \"w\", zipfile.ZIP_DEFLATED, compresslevel=1)\n"
           "with z.open(\"zeros.bin\", \"w\") as f:\n"
           "    for _ in range(300): f.write(bytes(1 << 20))\n"
           "z.close()\n");
    // A new process starts its peak at what it holds now, so the child's
    // peak growth is the unpacking's alone.
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const long before = PeakResidentKiB();
        const long entries = static_cast<long>(CallReal("zip_unzip", {Str("zeros.zip"), Str("big")}));
        const long figures[3] = {entries, before, PeakResidentKiB()};
        // _exit keeps the child from running the fixture's TearDown and the rest of the test
        // program. A short write also ends in status 1.
        _exit(write(report[1], figures, sizeof figures) == sizeof figures ? 0 : 1);
    }
    // With the parent's write end closed, a child that dies without reporting makes the read
    // return 0 instead of blocking for ever.
    close(report[1]);
    long figures[3] = {};
    const ssize_t got = read(report[0], figures, sizeof figures);
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof figures));
    EXPECT_EQ(figures[0], 1);
    ASSERT_GT(figures[1], 0);
    const long growthKiB = figures[2] - figures[1];
    // The limit is 65536 KiB (64 MiB). Holding the entry whole would add about 307200 KiB, so the
    // margin is wide enough for ordinary buffers.
    EXPECT_LT(growthKiB, 64L << 10) << "peak before " << figures[1] << " KiB, after " << figures[2] << " KiB";

    const std::string unpacked = savePrefix + "big/zeros.bin";
    struct stat info;
    ASSERT_EQ(stat(unpacked.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, kSize);
    // /dev/zero has no end, so cmp is told how many bytes to compare; the exact size was checked
    // just before.
    EXPECT_EQ(Shell("cmp -s -n " + std::to_string(kSize) + " " + unpacked + " /dev/zero"), 0);
    std::remove(unpacked.c_str());
}

// The names in a directory of the save area, sorted; temporary files of a
// write would show here too.
std::vector<std::string> Listing(const std::string& directory) {
    std::vector<std::string> names;
    // A directory that does not exist gives an empty list, the same as an empty one. readdir
    // promises no order, hence the sort.
    if (DIR* dir = opendir(directory.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Archives whose second entry, of 230 kB, is damaged after some of its bytes
// have been written: nothing takes its name, an older file there stays, the
// other entry is written and the failure is logged (or ends the background
// chain with status -1).
TEST_F(ZipBuiltinsTest, ADamagedEntryLeavesNoFileUnderItsName) {
    // Four kinds of damage to the second entry. wrong_crc changes the checksum in both the local
    // header and the central directory, which is why it asserts two occurrences: the headers agree
    // and only the data contradicts them. garbled overwrites 64 bytes halfway through the
    // compressed data, whose start lies after the 30-byte local header, the name and the extra
    // field. cut_short halves the compressed size in both headers, so the data ends early; rfind
    // reaches the right central record because the damaged entry is the last.
    Python("import sys, zipfile, struct\n"
           "text = \"\".join(str(i * 7919 % 10007) + \" \" for i in range(40000)).encode()\n"
           "def make(name, method, patch):\n"
           "    path = sys.argv[1] + name\n"
           "    z = zipfile.ZipFile(path, \"w\", method)\n"
           "    z.writestr(\"good.txt\", \"fine\")\n"
           "    z.writestr(\"bad.txt\", text)\n"
           "    z.close()\n"
           "    info = zipfile.ZipFile(path).getinfo(\"bad.txt\")\n"
           "    b = bytearray(open(path, \"rb\").read())\n"
           "    patch(b, info)\n"
           "    open(path, \"wb\").write(b)\n"
           "def wrong_crc(b, info):\n"
           "    old, new = struct.pack(\"<I\", info.CRC), struct.pack(\"<I\", info.CRC ^ 1)\n"
           "    assert b.count(old) == 2\n"
           "    b[:] = b.replace(old, new)\n"
           "def garbled(b, info):\n"
           "    start = info.header_offset + 30 + len(\"bad.txt\") + struct.unpack_from(\"<H\", b, info.header_offset + 28)[0]\n"
           "    middle = start + info.compress_size // 2\n"
           "    b[middle:middle + 64] = bytes([0xff]) * 64\n"
           "def cut_short(b, info):\n"
           "    half = info.compress_size // 2\n"
           "    struct.pack_into(\"<I\", b, info.header_offset + 18, half)\n"
           "    struct.pack_into(\"<I\", b, b.rfind(b\"PK\\x01\\x02\") + 20, half)\n"
           "make(\"crc_stored.zip\", zipfile.ZIP_STORED, wrong_crc)\n"
           "make(\"crc_deflated.zip\", zipfile.ZIP_DEFLATED, wrong_crc)\n"
           "make(\"garbled.zip\", zipfile.ZIP_DEFLATED, garbled)\n"
           "make(\"short.zip\", zipfile.ZIP_DEFLATED, cut_short)\n");
    for (const char* archive : {"crc_stored.zip", "crc_deflated.zip", "garbled.zip", "short.zip"}) {
        SCOPED_TRACE(archive);
        // An outside tool finds the same damage.
        EXPECT_NE(Shell("unzip -t " + savePrefix + archive), 0);

        // The damaged entry is counted as well; the failure shows in the log and not in this
        // number.
        EXPECT_EQ(CallReal("zip_unzip", {Str(archive), Str("fresh")}), 2);
        EXPECT_EQ(SaveFile("fresh/good.txt"), "fine");
        // The exact listing also rules out a temporary file left beside the good one.
        EXPECT_EQ(Listing(savePrefix + "fresh"), std::vector<std::string>{"good.txt"});
        EXPECT_EQ(TakeLog(), "UNZIP: Failed to write compressed file entry :o\n");

        // The same archive again, now with a file already holding the damaged entry's name.
        WriteSave("kept/bad.txt", "older contents");
        EXPECT_EQ(CallReal("zip_unzip", {Str(archive), Str("kept")}), 2);
        EXPECT_TRUE(SaveFile("kept/bad.txt") == "older contents");  // a mismatch would print 230 kB
        EXPECT_EQ(Listing(savePrefix + "kept"), (std::vector<std::string>{"bad.txt", "good.txt"}));

        const double id = CallReal("zip_unzip_async", {Str(archive), Str("async")});
        std::vector<Event> events = PumpUntilEvent();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].id, id);
        EXPECT_EQ(events[0].status, -1);
        // The failing status does not undo the entry that was written.
        EXPECT_EQ(Listing(savePrefix + "async"), std::vector<std::string>{"good.txt"});
        // Drops the lines of the last two unpackings; otherwise the exact log comparison would
        // fail for the next archive.
        TakeLog();
        // The next archive uses the same directories, and leftovers would spoil its listings.
        Shell("rm -r " + savePrefix + "fresh " + savePrefix + "kept " + savePrefix + "async");
    }
}

TEST_F(ZipBuiltinsTest, AsyncUnzipEndsInOneEvent) {
    Python(kMakeArchive);
    const double id = CallReal("zip_unzip_async", {Str("pack.zip"), Str("async")});
    ASSERT_GE(id, 0);
    std::vector<Event> events = PumpUntilEvent();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, 72);
    EXPECT_EQ(events[0].id, id);
    EXPECT_EQ(events[0].status, 0);
    EXPECT_EQ(SaveFile("async/a.txt"), "alpha");
    // A further pass brings nothing: the chain has one event, not one for each entry.
    EXPECT_TRUE(Pump().empty());

    // A missing archive is not reported by the call, which still returns an id; the failure
    // arrives as that id's event.
    const double missing = CallReal("zip_unzip_async", {Str("missing.zip"), Str("async")});
    events = PumpUntilEvent();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, missing);
    EXPECT_EQ(events[0].status, -1);

    // An archive with nothing to write still ends its chain.
    Python("import sys, zipfile\n"
           "z = zipfile.ZipFile(sys.argv[1] + \"nothing.zip\", \"w\")\n"
           "z.writestr(\"../evil.txt\", \"x\")\n"
           "z.writestr(\"empty\", \"\")\n"
           "z.close()\n");
    const double nothing = CallReal("zip_unzip_async", {Str("nothing.zip"), Str("n")});
    events = PumpUntilEvent();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, nothing);
    EXPECT_EQ(events[0].status, 0);
    EXPECT_TRUE(Pump().empty());
    // The destination is made only when there is something to write into it.
    EXPECT_FALSE(SaveFileExists("n"));
}

TEST_F(ZipBuiltinsTest, SavedArchivesMatchTheirSources) {
    WriteSave("one.txt", "first file\n");
    WriteSave("sub/two.bin", std::string(70000, '\x07') + "tail");
    WriteBundle("three.txt", "from the bundle");
    RValue zip = Call("zip_create", {});
    ASSERT_EQ(RValue_Kind(&zip), KIND_OBJECT);
    EXPECT_EQ(CallReal("zip_add_file", {zip, Str("one.txt"), Str("one.txt")}), 0);
    // The second argument is the name inside the archive and the third the file to read, so the
    // two may differ.
    EXPECT_EQ(CallReal("zip_add_file", {zip, Str("inner/two.bin"), Str("sub/two.bin"), Real(9)}), 0);
    // This source exists only in the bundle, so adding has to look there too.
    EXPECT_EQ(CallReal("zip_add_file", {zip, Str("three.txt"), Str("three.txt")}), 0);
    const double id = CallReal("zip_save", {zip, Str("made.zip")});
    ASSERT_GE(id, 0);
    // No Pump has run since the save began, so its event cannot have been delivered and the
    // archive still counts as being saved. Both calls must be refused with their own message.
    EXPECT_EQ(CallReal("zip_save", {zip, Str("again.zip")}), -1);
    EXPECT_EQ(errors.Take(), "zip_save() - can't trigger save as a save of the specified zip file is currently in progress");
    EXPECT_EQ(CallReal("zip_add_file", {zip, Str("late"), Str("one.txt")}), -1);
    EXPECT_EQ(errors.Take(), "zip_add_file() - can't add new file as specified zip file is currently being saved");

    std::vector<Event> events = PumpUntilEvent();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, id);
    EXPECT_EQ(events[0].status, 0);
    EXPECT_EQ(Shell("unzip -t " + savePrefix + "made.zip"), 0);
    // The same files packed by Python's zipfile compare equal under zipcmp.
    Python("import sys, zipfile\n"
           "z = zipfile.ZipFile(sys.argv[1] + \"peer.zip\", \"w\", zipfile.ZIP_DEFLATED)\n"
           "z.write(sys.argv[1] + \"one.txt\", \"one.txt\")\n"
           "z.write(sys.argv[1] + \"sub/two.bin\", \"inner/two.bin\")\n"
           "z.write(sys.argv[2] + \"three.txt\", \"three.txt\")\n"
           "z.close()\n");
    // zipcmp compares the contents of the archives, so the different compression settings of the
    // two do not matter.
    EXPECT_EQ(Shell("zipcmp " + savePrefix + "made.zip " + savePrefix + "peer.zip"), 0);

    // Saving again is accepted once the event has come; a missing source
    // fails the save and writes no archive.
    EXPECT_EQ(CallReal("zip_add_file", {zip, Str("gone"), Str("missing.txt")}), 0);
    // The object still holds its three good entries. One unreadable source fails the whole
    // archive, and since sources are read in the background, the call itself still returns an id.
    const double failed = CallReal("zip_save", {zip, Str("failed.zip")});
    events = PumpUntilEvent();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, failed);
    EXPECT_EQ(events[0].status, -1);
    EXPECT_FALSE(SaveFileExists("failed.zip"));
    EXPECT_NE(TakeLog().find("Couldn't load file: missing.txt to add to zip: failed.zip\n"), std::string::npos);
}

// A game that ends right after starting background saves still gets its
// files: shutdown waits for the archive job and writes queued saves.
TEST_F(ZipBuiltinsTest, ShutdownFinishesQueuedSaves) {
    Python(kMakeArchive);
    RValue buffer = Call("buffer_create", {Real(4), Real(1), Real(1)});
    Call("buffer_write", {buffer, Real(13), Str("BBBB")});
    EXPECT_GE(CallReal("zip_unzip_async", {Str("pack.zip"), Str("late")}), 0);
    Pump();  // the archive is loaded and its job queued
    EXPECT_GE(CallReal("buffer_save_async", {buffer, Str("late.dat"), Real(0), Real(-1)}), 0);
    // No Pump follows, so whatever is checked below must have been finished by this call alone.
    // TearDown calls it a second time, which it has to tolerate.
    FileText_CloseAll();
    // An asynchronous buffer save lands in the "default" directory when no group is named.
    EXPECT_EQ(SaveFile("default/late.dat"), "BBBB");
    EXPECT_EQ(SaveFile("late/a.txt"), "alpha");
}

TEST_F(ZipBuiltinsTest, MisusedZipBuiltins) {
    // A level out of range is only logged; the object is still made and is used by the cases
    // below.
    RValue zip = Call("zip_create", {Real(12)});
    EXPECT_EQ(TakeLog(),
              "zip_create() - compression level must be between 0 and 9 but specified value was 12 - reverting to default\n");
    // An empty archive is turned down with -1 but without an error, unlike the misuses in the
    // table.
    EXPECT_EQ(CallReal("zip_save", {zip, Str("empty.zip")}), -1);  // nothing to save, and no event
    EXPECT_FALSE(errors.Reported());
    const struct {
        const char* builtin;
        std::vector<RValue> args;
        const char* message;
    } cases[] = {
        {"zip_add_file", {zip, Str("a")}, "zip_add_file() - wrong number of arguments passed to function"},
        {"zip_add_file", {Real(1), Str("a"), Str("b")}, "zip_add_file() - first argument should be zip file object"},
        {"zip_add_file", {zip, Real(1), Str("b")},
         "zip_add_file() - second argument should be path to destination location in zip file"},
        {"zip_add_file", {zip, Str("a"), Real(2)}, "zip_add_file() - third argument should be path to source file"},
        {"zip_save", {zip}, "zip_save() - wrong number of arguments passed to function"},
        {"zip_save", {Str("x"), Str("y")}, "zip_save() - first argument should be zip file object"},
        {"zip_save", {zip, Real(3)}, "zip_save() - second argument should be output path"},
        {"load_csv", {Real(4)}, "load_csv - parameter should be a filename"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CallReal(c.builtin, c.args), -1) << c.message;
        EXPECT_EQ(errors.Take(), c.message);
    }
    // None of the refused calls may leave a request behind that would later end in an event.
    EXPECT_TRUE(Pump().empty());
}

}  // namespace
