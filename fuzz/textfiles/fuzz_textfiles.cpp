// libFuzzer target: the first byte picks a text reader for the rest of the
// input: 0 an ini file (read from the save area as ini_open reads it, every
// key looked up, written out and the written text read again), 1 a
// controller mapping database (every mapping written back, parsed again and
// asked for every input's value), 2 a CSV file loaded into a ds_grid as
// load_csv loads it, 3 base64 text decoded into blocks of every size a
// caller asks for and into grow and wrap buffers. Readers must never crash,
// leak, read outside the input or write past what they were given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/RuntimeError.h"
#include "Files/IO/GamepadMapping.h"
#include "Files/Support/Support_Base64.h"
#include "Files/Support/Support_CSV.h"
#include "Files/Support/Support_DSTables.h"
#include "Files/Support/Support_IniFile.h"
#include "Platform/MemoryManager.h"
#include "Quoxel.h"
#include "fuzz/support/FuzzSaveArea.h"

namespace {

DummyConsole s_silent;
std::string s_saveArea;

void ReadIni(const uint8_t* data, size_t size) {
    FuzzSaveArea_Write(s_saveArea + "in.ini", data, size);
    IniFile ini("in.ini", true);
    for (int s = 0; s < ini.GetSectionCount(); ++s) {
        const IniSection* section = ini.GetSection(s);
        for (int k = 0; k < IniFile::GetKeyCount(section); ++k) {
            const IniKey* key = IniFile::GetKey(section, k);
            ini.FindKey(section->name, key->key);
            ini.ReadInt(section->name, key->key, 0);
        }
    }
    char* written = ini.Flush();
    if (written == nullptr) return;
    IniFile again;
    again.FromText(written);
    MemoryManager::Free(written);
    written = again.Flush();
    MemoryManager::Free(written);
}

void ReadMappings(const uint8_t* data, size_t size) {
    GamepadMapping_AddText(reinterpret_cast<const char*>(data), size);
    const float axes[4] = {-1.0f, -0.25f, 0.5f, 1.0f};
    const float buttons[6] = {0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 1.0f};
    const int32_t hats[2] = {1, 12};
    uint8_t used[8];
    for (const GamepadMapping* m = GamepadMapping_Head(); m != nullptr; m = m->next) {
        GamepadMapping* parsed = GamepadMapping_Parse(GamepadMapping_ToString(m).c_str());
        for (int input = 0; input < GAMEPAD_MAPPING_INPUTS; ++input) {
            getMappedPadValueForMappingInput(m, input, axes, 4, buttons, 6, hats, 2);
            getMappedPadValueForMappingInput(parsed, input, axes, 0, buttons, 0, hats, 0);
        }
        GamepadMapping_MarkAxes(m, used, sizeof used);
        GamepadMapping_MarkButtons(m, used, sizeof used);
        GamepadMapping_FreeUnowned(parsed);
    }
    GamepadMapping_FreeAll();
}

void LoadCsv(const uint8_t* data, size_t size) {
    FuzzSaveArea_Write(s_saveArea + "in.csv", data, size);
    CSV_Load("in.csv");
    DS_FreeAll();
}

void DecodeBase64(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int length = Base64_DecodedLength(text.c_str());
    // Exactly the length it gives, with and without room for a NUL, and
    // blocks too small for it; each is a block of its own, so that a write
    // past its end shows.
    for (const int room : {length + 1, length, length / 2 + 1, 1}) {
        if (room <= 0) continue;
        std::vector<uint8_t> block(static_cast<size_t>(room));
        Base64_Decode(text.c_str(), room, block.data(), room == length + 1);
    }
    Buffer_Standard grow(1, BUFFER_GROW, 1);
    grow.Base64Decode(text.c_str(), 3, -1);
    Buffer_Standard wrap(16, BUFFER_WRAP, 1);
    wrap.Base64Decode(text.c_str(), 5, -1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MarkMainThread();
    Buffer_InitMutexes();
    g_RunnerConsole = &s_silent;
    SuppressErrors = true;
    s_saveArea = FuzzSaveArea_SetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    const uint8_t kind = data[0] % 4;
    ++data;
    --size;
    switch (kind) {
        case 0: ReadIni(data, size); break;
        case 1: ReadMappings(data, size); break;
        case 2: LoadCsv(data, size); break;
        default: DecodeBase64(data, size); break;
    }
    return 0;
}
