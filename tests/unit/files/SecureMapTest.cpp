// Secure maps: the machine tag (an HMAC of the machine identifier, checked
// against Python's hmac module), saving and loading through files and
// buffers on one machine, and refusal on another or of damaged data.
#include "FileBuiltinsTest.h"

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/DS_SecureMap.h"
#include "Files/Support/Support_DSTables.h"
#include "Files/Support/Support_MachineTag.h"
#include "Platform/MemoryManager.h"

namespace {
// A fixed machine identifier makes the tag the same on whatever machine runs the tests. TearDown
// takes it back with null and frees the buffers and maps the tests leave behind, before the base
// class cleans up.
class SecureMapTest : public FileBuiltinsTest {
protected:
    void SetUp() override {
        FileBuiltinsTest::SetUp();
        DS_SecureSetMachineId("test-machine-0001");
    }
    void TearDown() override {
        DS_SecureSetMachineId(nullptr);
        Buffer_FreeAll();
        DS_FreeAll();
        FileBuiltinsTest::TearDown();
    }
    RValue MapWith(const char* key, const char* value) {
        RValue map = Call("ds_map_create", {});
        Call("ds_map_add", {map, Str(key), Str(value)});
        return map;
    }
    std::string ValueOf(const RValue& map, const char* key) {
        return CallText("ds_map_find_value", {map, Str(key)});
    }
};

TEST_F(SecureMapTest, TheTagIsAnHmacOfTheIdentifier) {
    // python3 -c "import hmac,hashlib; k=b'Quoxel secure map machine binding, version 1';
    //   m=b'test-machine-0001'; print(hmac.new(k,m+b'\x01',hashlib.sha1).hexdigest()
    //   + hmac.new(k,m+b'\x02',hashlib.sha1).hexdigest())"
    char* tag = DS_SecureMachineTag();
    // Two SHA-1 digests of 20 bytes each, written as hex, make the 80 characters that the tests
    // below cut off the front of saved data.
    EXPECT_STREQ(tag, "4915a2b5c32842a5db51fe6ba656c3c2543e4cf655fc71cbdd40101ade698e485384b5db8a9234ac");
    EXPECT_EQ(std::string(tag).find("test-machine"), std::string::npos);
    MemoryManager::Free(tag);
}

TEST_F(SecureMapTest, FilesLoadOnlyOnTheMachineThatWroteThem) {
    const RValue map = MapWith("token", "abc");
    EXPECT_EQ(CallReal("ds_map_secure_save", {map, Str("secure.dat")}), 0);
    const std::string data = SaveFile("secure.dat");
    // Strictly more than 80, as the map's contents must follow the tag. The test stops here
    // otherwise, since the damaged files below are built from this data.
    ASSERT_GT(data.size(), 80u);
    char* tag = DS_SecureMachineTag();
    EXPECT_EQ(data.substr(0, 80), tag);
    MemoryManager::Free(tag);

    const RValue loaded = Call("ds_map_secure_load", {Str("secure.dat")});
    ASSERT_EQ(RValue_Kind(&loaded), KIND_REF);
    EXPECT_EQ(ValueOf(loaded, "token"), "abc");

    DS_SecureSetMachineId("another-machine");
    // Counted before the refused load, to show that it leaves no half-made map behind in the
    // table.
    const int32_t maps = g_DsMaps.count;
    EXPECT_EQ(CallReal("ds_map_secure_load", {Str("secure.dat")}), -1);
    EXPECT_EQ(g_DsMaps.count, maps);
    // Back to the writing machine, so that the loads below fail for their damaged data and not for
    // a foreign tag.
    DS_SecureSetMachineId("test-machine-0001");

    const RValue empty = Call("ds_map_create", {});
    EXPECT_EQ(CallReal("ds_map_secure_save", {empty, Str("empty.dat")}), 0);
    const RValue back = Call("ds_map_secure_load", {Str("empty.dat")});
    EXPECT_EQ(CallReal("ds_map_size", {back}), 0);

    // The first file is one character short of a whole tag. The others keep the right tag, so it
    // is what follows, or its absence, that must be refused.
    const struct {
        const char* name;
        std::string bytes;
    } bad[] = {
        {"short.dat", data.substr(0, 79)},
        {"notbase64.dat", data.substr(0, 80) + "!!!! not base64 ***"},
        {"notjson.dat", data.substr(0, 80) + "bm90IGpzb24A"},
        {"tagonly.dat", data.substr(0, 80)},
    };
    for (const auto& b : bad) {
        WriteSave(b.name, b.bytes);
        EXPECT_EQ(CallReal("ds_map_secure_load", {Str(b.name)}), -1) << b.name;
    }
    EXPECT_EQ(CallReal("ds_map_secure_load", {Str("missing.dat")}), -1);
    // A save that cannot be written says so.
    WriteSave("taken/x", "x");
    // "taken" is now a directory, because a file was written inside it, so no file can take that
    // name.
    EXPECT_EQ(CallReal("ds_map_secure_save", {map, Str("taken")}), -1);
}

TEST_F(SecureMapTest, BuffersRoundTripFromTheirPosition) {
    const RValue map = MapWith("level", "7");
    // Sixteen bytes are fewer than the tag alone needs, so the save only succeeds if this buffer
    // grows.
    const RValue buffer = Call("buffer_create", {Real(16), Real(1), Real(1)});
    EXPECT_EQ(CallReal("ds_map_secure_save_buffer", {map, buffer}), 0);
    // Loading reads from the buffer's position, which the save has moved past its data, so it must
    // go back to the start first.
    Call("buffer_seek", {buffer, Real(0), Real(0)});
    const RValue loaded = Call("ds_map_secure_load_buffer", {buffer});
    ASSERT_EQ(RValue_Kind(&loaded), KIND_REF);
    EXPECT_EQ(ValueOf(loaded, "level"), "7");

    // A fixed buffer too small for the data takes none of it.
    const RValue small = Call("buffer_create", {Real(40), Real(0), Real(1)});
    // Forty bytes cannot hold even the 80-character tag. The answer is -2 here, apart from the -1
    // of a refused load, and the position must still be 0.
    EXPECT_EQ(CallReal("ds_map_secure_save_buffer", {map, small}), -2);
    EXPECT_EQ(CallReal("buffer_tell", {small}), 0);
    EXPECT_EQ(CallReal("ds_map_secure_load_buffer", {small}), -1);

    DS_SecureSetMachineId("another-machine");
    // Rewound again so that the load meets the same bytes that loaded above; only the identifier
    // differs.
    Call("buffer_seek", {buffer, Real(0), Real(0)});
    EXPECT_EQ(CallReal("ds_map_secure_load_buffer", {buffer}), -1);
}

}  // namespace
