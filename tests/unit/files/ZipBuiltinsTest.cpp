// Zip archives: unpacking at once and in the background (archives made by
// Python's zipfile, hostile ones among them), building and saving archives
// (checked with `unzip -t` and `zipcmp`), and the one Save-Load event that
// ends each background chain.
#include "FileBuiltinsTest.h"

#include <cstdio>
#include <memory>
#include <sys/stat.h>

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
        g_JobManager = m_manager.get();
        GCRootContainer_Create();
    }
    void TearDown() override {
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
        const std::string command = "python3 -c '" + program + "' '" + savePrefix + "' '" + root + "/work/assets/'";
        ASSERT_EQ(std::system(command.c_str()), 0) << program;
    }
    static int Shell(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()); }

    // One async pass as the frame runs it, recording the Save-Load events
    // instead of delivering them.
    std::vector<Event> Pump() {
        std::vector<Event> events;
        Mutex* mutex = Http_RequestMutex();
        mutex->Lock();
        HTTP_REQ_CONTEXT*& head = Http_RequestListHead();
        for (HTTP_REQ_CONTEXT *request = head, *previous = nullptr; request != nullptr;) {
            if (request->m_pPreStep != nullptr) request->m_pPreStep(request);
            if (request->m_State != HTTP_STATE_DONE) {
                previous = request;
                request = request->m_pNext;
                continue;
            }
            (previous != nullptr ? previous->m_pNext : head) = request->m_pNext;
            int32_t map = -1;
            const int kind = request->m_pProcess(request, request->m_pUserData, &map);
            if (kind >= 60) events.push_back(Event{kind, MapNumber(map, "id"), MapNumber(map, "status")});
            if (map >= 0) DS_MapDestroy(map);
            delete request;
            request = head;
            previous = nullptr;
        }
        mutex->Unlock();
        return events;
    }
    // Pumps until an event arrives (the workers finish in their own time).
    std::vector<Event> PumpUntilEvent() {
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
    EXPECT_EQ(CallReal("zip_unzip", {Str("pack.zip"), Str("Out")}), 10);
    EXPECT_EQ(SaveFile("out/a.txt"), "alpha");
    std::string beta;
    for (int i = 0; i < 1000; ++i) beta += "beta";
    EXPECT_TRUE(SaveFile("out/dir/b.txt") == beta);
    EXPECT_EQ(SaveFile("out/dup.txt"), "second");
    EXPECT_EQ(SaveFile("out/win/path.txt"), "w");
    EXPECT_FALSE(SaveFileExists("out/empty.txt"));
    const std::string log = TakeLog();
    for (const char* name : {"../evil.txt", "x/..\\../..\\../pwn.txt", "/abs.txt", "dir/.."})
        EXPECT_NE(log.find("UNZIP: Suspicious zip entry file will be ignored: " + savePrefix + "out/" + name + "\n"),
                  std::string::npos)
            << name << "\n" << log;
    // Nothing outside the destination: the whole tree holds what was unpacked.
    char listing[4096] = {};
    FILE* pipe = popen(("cd " + root + " && find . -type f | LC_ALL=C sort").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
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
    EXPECT_EQ(CallReal("zip_unzip", {Str("cut.zip"), Str("out")}), 0);
    EXPECT_FALSE(SaveFileExists("out"));
    // A bundle archive unpacks into the save area.
    Python("import sys, zipfile\n"
           "z = zipfile.ZipFile(sys.argv[2] + \"b.zip\", \"w\")\n"
           "z.writestr(\"in.txt\", \"bundled\")\n"
           "z.close()\n");
    EXPECT_EQ(CallReal("zip_unzip", {Str("b.zip"), Str("")}), 1);
    EXPECT_EQ(SaveFile("in.txt"), "bundled");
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
    EXPECT_TRUE(Pump().empty());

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
    EXPECT_FALSE(SaveFileExists("n"));
}

TEST_F(ZipBuiltinsTest, SavedArchivesMatchTheirSources) {
    WriteSave("one.txt", "first file\n");
    WriteSave("sub/two.bin", std::string(70000, '\x07') + "tail");
    WriteBundle("three.txt", "from the bundle");
    RValue zip = Call("zip_create", {});
    ASSERT_EQ(RValue_Kind(&zip), KIND_OBJECT);
    EXPECT_EQ(CallReal("zip_add_file", {zip, Str("one.txt"), Str("one.txt")}), 0);
    EXPECT_EQ(CallReal("zip_add_file", {zip, Str("inner/two.bin"), Str("sub/two.bin"), Real(9)}), 0);
    EXPECT_EQ(CallReal("zip_add_file", {zip, Str("three.txt"), Str("three.txt")}), 0);
    const double id = CallReal("zip_save", {zip, Str("made.zip")});
    ASSERT_GE(id, 0);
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
    EXPECT_EQ(Shell("zipcmp " + savePrefix + "made.zip " + savePrefix + "peer.zip"), 0);

    // Saving again is accepted once the event has come; a missing source
    // fails the save and writes no archive.
    EXPECT_EQ(CallReal("zip_add_file", {zip, Str("gone"), Str("missing.txt")}), 0);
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
    FileText_CloseAll();
    EXPECT_EQ(SaveFile("default/late.dat"), "BBBB");
    EXPECT_EQ(SaveFile("late/a.txt"), "alpha");
}

TEST_F(ZipBuiltinsTest, MisusedZipBuiltins) {
    RValue zip = Call("zip_create", {Real(12)});
    EXPECT_EQ(TakeLog(),
              "zip_create() - compression level must be between 0 and 9 but specified value was 12 - reverting to default\n");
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
    EXPECT_TRUE(Pump().empty());
}

}  // namespace
