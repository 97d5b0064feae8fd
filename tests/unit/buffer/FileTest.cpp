// Buffer files: synchronous saves and loads, and asynchronous requests in
// and out of groups, completed by the frame's async pass.
#include <climits>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "BufferTestSupport.h"
#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Async.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveDirectories.h"
#include "Files/Run/Run.h"
#include "tests/support/CaptureConsole.h"

namespace {

// A missing file reads as an empty text, the same as an empty file, so a test that expects an
// empty file also has to ask FileExists.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A save area and a bundle of their own under /tmp, and the log captured.
class BufferFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        // The working directory and HOME belong to the whole process, so both are remembered
        // before they change and put back in TearDown.
        m_oldDirectory = cwd;
        char pattern[] = "/tmp/qx_buffer_files.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // mkdtemp has replaced the X characters in place, so pattern now holds the real path.
        root = pattern;
        ASSERT_TRUE(File_CreateDirectory((root + "/home").c_str()));
        ASSERT_TRUE(File_CreateDirectory((root + "/work/assets").c_str()));
        if (const char* h = std::getenv("HOME")) m_oldHome = h;
        setenv("HOME", (root + "/home").c_str(), 1);
        ASSERT_EQ(chdir((root + "/work").c_str()), 0);
        // Paths worked out for an earlier test would still point to its directories, so they are
        // dropped after HOME and the working directory have changed and before the project name is
        // set.
        LoadSave_ForgetCachedPaths();
        LoadSave_SetProjectName("BufferGame");
        LoadSave_SetSandboxEnabled(true);
        SetDefaultAssetsDir();
        // The double slash matters: one test compares this text with the start of a mapped path,
        // character by character.
        save = root + "/home/.config/BufferGame//";
        m_console.emplace(&log);
        // Each test starts from an empty buffer table, whatever ran before it.
        Buffer_FreeAll();
    }
    void TearDown() override {
        for (RValue& text : m_texts) RValue_Free(&text);
        Buffer_FreeAll();
        m_console.reset();
        LoadSave_ForgetCachedPaths();
        LoadSave_SetProjectName(nullptr);
        // Leaves the temporary tree before it is deleted, so the process does not stay in a
        // directory that no longer exists.
        ASSERT_EQ(chdir(m_oldDirectory.c_str()), 0);
        setenv("HOME", m_oldHome.c_str(), 1);
        File_RemoveDirectory(root.c_str());
    }
    // Writes straight into the assets directory, while WriteSave goes through the runner's own
    // writer and so lands in the save area.
    void WriteBundle(const std::string& name, const std::string& bytes) {
        std::ofstream(root + "/work/assets/" + name, std::ios::binary) << bytes;
    }
    void WriteSave(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(LoadSave_WriteFile(name.c_str(), bytes.data(), bytes.size()));
    }
    // A buffer in the table holding the text's bytes (used size = size).
    RValue Holding(const std::string& bytes, int type = BUFFER_FIXED) {
        const int32_t index = Buffer_Create(static_cast<int>(bytes.size()), type, 1);
        IBuffer* b = Buffer_Get(index);
        std::copy(bytes.begin(), bytes.end(), b->m_pData);
        b->m_UsedSize = b->m_Size;
        return Ref(REFKIND_BUFFER, index);
    }
    // A string argument freed when the test ends.
    RValue S(const char* text) {
        // The fixture owns the string until TearDown, so a test must not free what it gets from
        // here.
        m_texts.push_back(Str(text));
        return m_texts.back();
    }
    std::string Of(const RValue& handle) {
        IBuffer* b = Buffer_Get(RValue_RefIndexOf(&handle));
        return b == nullptr ? "<none>" : std::string(reinterpret_cast<char*>(b->m_pData), static_cast<size_t>(b->m_Size));
    }

    std::string root, save, log;
    ErrorCapture errors;

private:
    // Optional so that the capture starts in SetUp and ends early in TearDown, before the paths
    // and the project name are reset.
    std::optional<RunnerConsoleCapture> m_console;
    std::string m_oldDirectory, m_oldHome;
    std::vector<RValue> m_texts;
};

// A copy of the request's fields, because the request itself is gone after the pass that completes
// it.
struct Completion {
    int32_t id;
    int32_t status;
    bool isSave;
};
// Global because the callback is a plain function. It outlives a test, so tests that read it clear
// it first.
std::vector<Completion> g_completions;

// Stands in for the Save-Load event: records what the event's map would hold.
int Record(HTTP_REQ_CONTEXT* base, void* userData, int32_t* mapIndex) {
    // The cast holds only while Record is handed to buffer saves and loads, which use this request
    // type.
    auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(base);
    // The real completion runs first and its answer is passed on, so recording does not change
    // what the async pass sees.
    const int kind = AsyncSaveLoad_Complete(base, userData, mapIndex);
    g_completions.push_back({request->m_Id, request->m_Status, request->m_IsSave});
    return kind;
}

}  // namespace

TEST_F(BufferFileTest, SavesWriteTheUsedRegion) {
    struct Case {
        const char* what;
        std::string bytes;
        int used;
        int offset;
        int length;
        std::string file;
    };
    // Offset 20 with 10 used bytes is pulled back to 9, which leaves one byte to write. Offset 6
    // with length 100 is cut to the 4 bytes that remain.
    const Case cases[] = {
        {"nothing used", "0123456789", 0, 0, -1, ""},
        {"the used bytes", "0123456789", 4, 0, -1, "0123"},
        {"offset and long length", "0123456789", 10, 6, 100, "6789"},
        {"offset past the used size keeps the last byte", "0123456789", 10, 20, 100, "9"},
    };
    for (const Case& c : cases) {
        RValue b = Holding(c.bytes);
        Buffer_Get(RValue_RefIndexOf(&b))->m_UsedSize = c.used;
        CallBuiltin("buffer_save_ext", {b, S("out.bin"), Real(c.offset), Real(c.length)});
        // The file has to exist even with nothing used: such a save creates an empty file instead
        // of skipping the write.
        EXPECT_TRUE(FileExists(save + "out.bin")) << c.what;
        EXPECT_EQ(ReadFile(save + "out.bin"), c.file) << c.what;
    }
    EXPECT_FALSE(errors.Reported());
}

TEST_F(BufferFileTest, LoadsReadTheSaveAreaThenTheBundle) {
    WriteBundle("data.bin", "bundle bytes");
    RValue loaded = CallBuiltin("buffer_load", {S("data.bin")});
    ASSERT_TRUE(RValue_IsRef(&loaded));
    EXPECT_EQ(Of(loaded), "bundle bytes");
    // The same name now exists in both places, and the saved copy hides the bundled one.
    WriteSave("data.bin", "saved");
    loaded = CallBuiltin("buffer_load", {S("data.bin")});
    EXPECT_EQ(Of(loaded), "saved");

    WriteSave("empty.bin", "");
    // An empty file is a successful load: it gives a real buffer of size 0, while a missing file
    // gives -1.
    RValue empty = CallBuiltin("buffer_load", {S("empty.bin")});
    ASSERT_TRUE(RValue_IsRef(&empty));
    EXPECT_EQ(Buffer_Get(RValue_RefIndexOf(&empty))->m_Size, 0);

    // A web address is not fetched by the synchronous load and gives -1 like a missing file.
    EXPECT_EQ(CallBuiltin("buffer_load", {S("https://example.org/data.bin")}).real, -1);
    EXPECT_EQ(CallBuiltin("buffer_load", {S("missing.bin")}).real, -1);
    EXPECT_NE(log.find("ERROR!!! :: Failed to open file: missing.bin for buffer_load()\n"), std::string::npos);

    WriteSave("file.bin", "ABCDEFGH");
    RValue fixed = Holding("....");
    // From offset 2 a fixed buffer of 4 has room for 2 of the 8 bytes and drops the rest. The grow
    // buffer below becomes 1 + 8 = 9 bytes long.
    CallBuiltin("buffer_load_ext", {fixed, S("file.bin"), Real(2)});
    EXPECT_EQ(Of(fixed), "..AB");
    RValue grow = Holding("..", BUFFER_GROW);
    CallBuiltin("buffer_load_ext", {grow, S("file.bin"), Real(1)});
    EXPECT_EQ(Of(grow), ".ABCDEFGH");
    RValue partial = Holding("....");
    // The numbers are file offset 3, length 2 and buffer offset 0, so D and E are read and the
    // last two bytes stay.
    CallBuiltin("buffer_load_partial", {partial, S("file.bin"), Real(3), Real(2), Real(0)});
    EXPECT_EQ(Of(partial), "DE..");
    EXPECT_FALSE(errors.Reported());
}

TEST_F(BufferFileTest, AnAsyncSaveWritesItsSnapshotIntoTheDefaultDirectory) {
    g_completions.clear();
    RValue b = Holding("first");
    // Queueing copies the bytes and returns the request's id at once; the file is written when
    // Run_ProcessAsync runs. Without a group the name goes under "default".
    const int32_t id = AsyncSave_Queue(RValue_RefIndexOf(&b), "score.dat", 0, -1, Record, nullptr, nullptr, true, nullptr);
    EXPECT_GE(id, 0);
    // Later changes and even deletion do not reach the save.
    Buffer_Get(RValue_RefIndexOf(&b))->m_pData[0] = 'F';
    CallBuiltin("buffer_delete", {b});
    EXPECT_FALSE(FileExists(save + "default/score.dat"));
    Run_ProcessAsync();
    EXPECT_EQ(ReadFile(save + "default/score.dat"), "first");
    ASSERT_EQ(g_completions.size(), 1u);
    EXPECT_EQ(g_completions[0].id, id);
    EXPECT_EQ(g_completions[0].status, 1);
    // A second pass must not complete the same request again.
    Run_ProcessAsync();
    EXPECT_EQ(g_completions.size(), 1u);  // the request is gone

    // The built-in gives an id of the same counter.
    RValue again = Holding("second");
    RValue next = CallBuiltin("buffer_save_async", {again, S("score.dat"), Real(0), Real(-1)});
    // Holds only because nothing else takes an id between the two saves.
    EXPECT_EQ(next.real, id + 1);
    Run_ProcessAsync();
    EXPECT_EQ(ReadFile(save + "default/score.dat"), "second");
}

TEST_F(BufferFileTest, GroupsGatherSavesOrLoadsIntoOneRequest) {
    g_completions.clear();
    RValue a = Holding("alpha");
    RValue b = Holding("beta");
    // The group name takes the place of "default" as the directory of its files.
    AsyncGroup_Begin("slot1");
    EXPECT_TRUE(AsyncGroup_IsOpen());
    // Inside a group a queued file gets no id of its own and answers -1, which is no error here.
    // The one id for all files comes from AsyncGroup_End.
    EXPECT_EQ(AsyncSave_Queue(RValue_RefIndexOf(&a), "a.dat", 0, -1, Record, nullptr, nullptr, true, nullptr), -1);
    EXPECT_EQ(AsyncSave_Queue(RValue_RefIndexOf(&b), "b.dat", 0, -1, Record, nullptr, nullptr, true, nullptr), -1);
    // The first entries made this a group of saves, so a load is reported and left out, and the
    // two saves still go through.
    EXPECT_EQ(AsyncLoad_Queue(RValue_RefIndexOf(&b), "b.dat", 0, -1, Record, nullptr, nullptr, true, nullptr), -1);
    EXPECT_EQ(errors.Take(), "mixing async save and loads in the same group");
    const int32_t id = AsyncGroup_End();
    EXPECT_GE(id, 0);
    EXPECT_FALSE(AsyncGroup_IsOpen());
    Run_ProcessAsync();
    EXPECT_EQ(ReadFile(save + "slot1/a.dat"), "alpha");
    EXPECT_EQ(ReadFile(save + "slot1/b.dat"), "beta");

    // Loading them back: both buffers are held until the event.
    RValue x = Holding(".....");
    // The sizes match the files, 5 bytes for alpha and 4 for beta, as a fixed buffer would cut a
    // longer one.
    RValue y = Holding("....");
    AsyncGroup_Begin("slot1");
    AsyncLoad_Queue(RValue_RefIndexOf(&x), "a.dat", 0, -1, Record, nullptr, nullptr, true, nullptr);
    AsyncLoad_Queue(RValue_RefIndexOf(&y), "b.dat", 0, -1, Record, nullptr, nullptr, true, nullptr);
    EXPECT_GE(AsyncGroup_End(), 0);
    // A load writes into the buffer later, so a waiting request counts as a use and deletion is
    // refused until it completes. A save works on its own copy, which is why the earlier test
    // could delete its buffer.
    CallBuiltin("buffer_delete", {x});
    EXPECT_EQ(errors.Take(), "Cannot delete buffer, it's in use by 1 others");
    Run_ProcessAsync();
    EXPECT_EQ(Of(x), "alpha");
    EXPECT_EQ(Of(y), "beta");
    EXPECT_EQ(Http_RequestListHead(), nullptr);  // completed in one pass
    // Completion gives the use back, and so the same delete succeeds below.
    EXPECT_EQ(Buffer_Get(RValue_RefIndexOf(&y))->m_InUse, 0);
    CallBuiltin("buffer_delete", {x});
    EXPECT_FALSE(errors.Reported());
    EXPECT_EQ(Buffer_Get(RValue_RefIndexOf(&x)), nullptr);
}

TEST_F(BufferFileTest, GroupMisuseIsReported) {
    struct Case {
        const char* name;
        const char* message;
    };
    const Case names[] = {
        {"two words", "Group name should not contain whitespace or slash characters."},
        {"a/b", "Group name should not contain whitespace or slash characters."},
        {"tab\there", "Group name should not contain whitespace or slash characters."},
        {"..", "Group name should not contain whitespace or slash characters."},
    };
    // A refused name must not leave a group open, or the next Begin would fail with a different
    // message.
    for (const Case& c : names) {
        AsyncGroup_Begin(c.name);
        EXPECT_EQ(errors.Take(), c.message);
        EXPECT_FALSE(AsyncGroup_IsOpen());
    }
    EXPECT_EQ(CallBuiltin("buffer_async_group_end", {}).real, -1);
    EXPECT_EQ(errors.Take(), "no matching buffer_group_begin");
    AsyncGroup_Begin("ok");
    // The second Begin is refused and the first group stays open, so the End after it still closes
    // "ok".
    AsyncGroup_Begin("again");
    EXPECT_EQ(errors.Take(), "only one buffer group at a time");
    EXPECT_EQ(AsyncGroup_End(), -1);
    EXPECT_EQ(errors.Take(), "no content in group to save");
    EXPECT_TRUE(AsyncGroup_IsOpen());  // still open
    RValue b = Holding("z");
    // Ending an empty group failed without closing it, so one save is added to let it end properly
    // and not leak into the checks below.
    AsyncSave_Queue(RValue_RefIndexOf(&b), "z.dat", 0, -1, Record, nullptr, nullptr, true, nullptr);
    EXPECT_GE(AsyncGroup_End(), 0);
    Run_ProcessAsync();

    const struct {
        const char* option;
        RValue value;
        double result;
    } options[] = {{"showdialog", Boolean(true), 1}, {"savepadindex", Real(2), 0}, {"made_up", Real(1), 0}};
    for (const auto& o : options) {
        RValue value = o.value;
        // An unknown option answers 0 and leaves a line in the log.
        EXPECT_EQ(CallBuiltin("buffer_async_group_option", {S(o.option), value}).real, o.result) << o.option;
    }
    EXPECT_NE(log.find("unknown option made_up passed to F_BUFFER_Async_Group_Option\n"), std::string::npos);
    // A script cannot open the disk outside the runner's scratch directories.
    EXPECT_EQ(CallBuiltin("buffer_async_group_option", {S("temprloc"), S("/")}).real, 0);
    EXPECT_NE(log.find("temprloc / refused"), std::string::npos);
    char mapped[LOADSAVE_PATH_SIZE];
    ASSERT_EQ(LoadSave_GetSavePath(mapped, "/etc/passwd_copy"), 0);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: even an absolute path is mapped below the save area.
    EXPECT_EQ(std::string(mapped).rfind(save, 0), 0u) << mapped;
}

TEST_F(BufferFileTest, AnAsyncLoadOfAMissingFileReportsStatusZero) {
    g_completions.clear();
    RValue b = Holding("keep");
    AsyncLoad_Queue(RValue_RefIndexOf(&b), "nowhere.dat", 0, -1, Record, nullptr, nullptr, true, nullptr);
    // A failed load still completes and calls back. Its status of 0 is the only sign of failure,
    // since the buffer keeps its old bytes.
    Run_ProcessAsync();
    ASSERT_EQ(g_completions.size(), 1u);
    EXPECT_EQ(g_completions[0].status, 0);
    EXPECT_EQ(Of(b), "keep");
    EXPECT_EQ(Buffer_Get(RValue_RefIndexOf(&b))->m_InUse, 0);

    // A group mixing bundle files with saved ones is refused, and its
    // buffers are released at once.
    WriteBundle("in_bundle.dat", "b");
    WriteSave("in_save.dat", "s");
    RValue c = Holding("..");
    AsyncGroup_Begin("");
    AsyncLoad_Queue(RValue_RefIndexOf(&c), "in_bundle.dat", 0, -1, Record, nullptr, nullptr, true, nullptr);
    // The same buffer is queued twice, so both uses have to be given back when the group is
    // refused.
    AsyncLoad_Queue(RValue_RefIndexOf(&c), "in_save.dat", 1, -1, Record, nullptr, nullptr, true, nullptr);
    EXPECT_EQ(AsyncGroup_End(), -1);
    EXPECT_EQ(errors.Take(), "Do not mix buffer loads from bundle and savedata in one group.");
    // No async pass has run since the group was refused, so the release must have happened inside
    // AsyncGroup_End.
    EXPECT_EQ(Buffer_Get(RValue_RefIndexOf(&c))->m_InUse, 0);
    EXPECT_NE(log.find("LOAD: numFiles 2, numBundleFiles 1\n"), std::string::npos);
}
