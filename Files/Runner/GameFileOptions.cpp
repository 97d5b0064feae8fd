// The OPTN chunk reader: two layouts told apart by the sign of the first
// word, and the named constants that follow either. What it reads is left in
// the options for the layers below to use.
#include "Files/Option/Options.h"
#include "Files/Runner/GameFile.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameFileReaders.h"
#include "Platform/MemoryManager.h"
#include "QuoxelCommandLine.h"

#include <cstdlib>
#include <cstring>

namespace {

// The switch bits of the new layout that are read (2, 7, 19, 26 and 30 on
// are not).
constexpr uint64_t kReadSwitches = 0x3FFFFFFFull & ~(OptionBit(2) | OptionBit(7) | OptionBit(19) | OptionBit(26));
// Switches of the old layout: byte offset of the word, bit it sets.
constexpr struct {
    int offset;
    int bit;
} kOldSwitches[] = {
    {0, 0},    {4, 1},    {12, 3},   {16, 4},   {24, 5},   {28, 6},   {52, 8},   {60, 9},   {64, 10},
    {68, 11},  {72, 12},  {76, 13},  {80, 14},  {88, 15},  {92, 16},  {108, 17}, {116, 18}, {124, 20},
    {128, 21}, {132, 22}, {136, 23},
};
// Value words: old-layout byte offset, new-layout byte offset.
constexpr struct {
    int oldOffset;
    int newOffset;
} kValues[4] = {{20, 16}, {56, 36}, {84, 40}, {112, 56}};
constexpr int kOldColourOffset = 32, kNewColourOffset = 20;
constexpr int kOldTextOffset = 104, kNewTextOffset = 52;
constexpr int kOldCountOffset = 140, kNewCountOffset = 60;
constexpr int kNewLayoutVersion = 2;

// Both texts of every constant lie inside the file.
bool ConstantsAreSound(const uint8_t* list, uint32_t count) {
    for (uint32_t i = 0; i < 2 * count; ++i) {
        const char* text;
        if (!GameImage_Text(ReadU32LE(list + 4ull * i), &text)) {
            GameFile_ReportDamage("OPTN constant %u: text reference outside the file", i / 2);
            return false;
        }
    }
    return true;
}

void ReadConstants(const uint8_t* list, uint32_t count) {
    auto text = [&](uint32_t i, int which) {
        const char* t;
        GameImage_Text(ReadU32LE(list + 8ull * i + 4ull * which), &t);
        return t ? t : "";
    };
    uint32_t kept = count;
    for (uint32_t i = 0; i < count; ++i) {
        if (std::strcmp(text(i, 0), "@@SleepMargin") == 0) {
            SleepMargin = std::atoi(text(i, 1));
            --kept;
        } else if (std::strcmp(text(i, 0), "@@DrawColour") == 0) {
            Option_DrawColour = static_cast<uint32_t>(std::strtoul(text(i, 1), nullptr, 0));
            Option_DrawColourGiven = true;
            --kept;
        }
    }
    if (kept > 0) {
        Option_ConstantNames = static_cast<char**>(MemoryManager::Alloc(sizeof(char*) * kept, __FILE__, __LINE__, true));
        Option_ConstantValues = static_cast<char**>(MemoryManager::Alloc(sizeof(char*) * kept, __FILE__, __LINE__, true));
        if (!Option_ConstantNames || !Option_ConstantValues) kept = 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = text(i, 0);
        const int value = std::atoi(text(i, 1));
        if (std::strcmp(name, "@@SleepMargin") == 0 || std::strcmp(name, "@@DrawColour") == 0) continue;
        if (std::strcmp(name, "@@VersionMajor") == 0) Option_VersionMajor = value;
        else if (std::strcmp(name, "@@VersionMinor") == 0) Option_VersionMinor = value;
        else if (std::strcmp(name, "@@VersionBuild") == 0) Option_VersionBuild = value;
        else if (std::strcmp(name, "@@VersionRevision") == 0) Option_VersionRevision = value;
        else if (static_cast<uint32_t>(Option_ConstantCount) < kept) {
            Option_ConstantNames[Option_ConstantCount] = MemoryManager_StrDup(name);
            Option_ConstantValues[Option_ConstantCount] = MemoryManager_StrDup(text(i, 1));
            ++Option_ConstantCount;
        }
    }
}

} // namespace

bool Option_Load(uint8_t* data, uint32_t size, uint8_t*) {
    Option_DrawColourGiven = false;
    const ByteRange chunk{data, data + size};
    int32_t first;
    if (!chunk.I32(0, &first)) {
        GameFile_ReportDamage("OPTN chunk of %u bytes is too short", size);
        return false;
    }
    const bool newLayout = first < 0;
    if (newLayout) {
        int32_t layoutVersion;
        if (!chunk.I32(4, &layoutVersion) || layoutVersion != kNewLayoutVersion) return false;
    }
    const int countOffset = newLayout ? kNewCountOffset : kOldCountOffset;
    uint32_t count = 0;
    if (!chunk.U32(countOffset, &count) || !chunk.Holds(countOffset + 4, 8ull * count)) {
        GameFile_ReportDamage("OPTN chunk of %u bytes cannot hold its options and %u constants", size,
                              chunk.Holds(countOffset, 4) ? count : 0);
        return false;
    }
    const uint8_t* constants = data + countOffset + 4;
    const char* text;
    if (!GameImage_Text(ReadU32LE(data + (newLayout ? kNewTextOffset : kOldTextOffset)), &text)) {
        GameFile_ReportDamage("OPTN text reference lies outside the file");
        return false;
    }
    if (!ConstantsAreSound(constants, count)) return false;

    const uint64_t before = Option_Switches;
    if (newLayout) {
        Option_Switches = ReadU64LE(data + 8) & kReadSwitches;
    } else {
        // The old layout has no word for the switches from 24 on: 24 and 25
        // go off, the others keep their values.
        Option_Switches &= ~(OptionBit(kOptionSwitch24) | OptionBit(kOptionSwitch25));
        for (const auto& sw : kOldSwitches) Option_SetSwitch(sw.bit, ReadI32LE(data + sw.offset) != 0);
    }
    if (BytecodeVersion < 5) Option_SetSwitch(kOptionSwitch23, (before & OptionBit(kOptionSwitch23)) != 0);
    if (g_InAWindow) Option_SetSwitch(kOptionFullscreen, false);
    if (newLayout && g_Wallpaper) Option_SetSwitch(kOptionSandboxOff, false);
    for (int i = 0; i < 4; ++i) {
        Option_Values[i] = ReadI32LE(data + (newLayout ? kValues[i].newOffset : kValues[i].oldOffset));
    }
    Option_Values[3] = Option_Values[3] != 0 ? 1 : 0;
    Option_WindowColour = ReadU32LE(data + (newLayout ? kNewColourOffset : kOldColourOffset)) | 0xFF000000u;
    Option_Text = text;
    Option_ApplySwitches();

    Option_FreeConstants();
    ReadConstants(constants, count);
    return true;
}
