// libFuzzer target: the whole load of a game file from memory (prepass, main
// pass, every query of what was loaded, release, as one pass of the restart
// loop does them), and the same bytes read as a debug-information file.
#include "Files/Base/Console.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Language/Language_Manager.h"
#include "Files/Option/Options.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Runner/DebugInfo.h"
#include "Files/Runner/GameFile.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "Quoxel.h"
#include "QuoxelCommandLine.h"
#include "fuzz/support/FunctionNameGuard.h"
#include "fuzz/support/GamePass.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Touches everything the loader keeps, so that a pointer it kept outside the
// image shows up under the sanitizers.
size_t WalkLoadedState() {
    size_t sum = 0;
    for (uint32_t i = 0; i < StringCount; ++i) {
        // An index with no text gives null and is skipped. For the others strlen reads on to the
        // NUL, so a text that does not end inside the image is read past it.
        if (const char* text = GameFile_GetString(static_cast<int>(i))) sum += std::strlen(text);
    }
    for (uint32_t i = 0; i < CodeCount; ++i) sum += GameFile_GetCodeOffset(static_cast<int>(i));
    for (uint32_t i = 0; i < FeatureCount; ++i) sum += FeatureNames[i] ? std::strlen(FeatureNames[i]) : 0;
    // The entries are 32-bit words 4 bytes apart: a count of 3 reads offsets 0, 4 and 8, so a
    // count larger than the list shows as a read past its end.
    for (uint32_t i = 0; i < GlobalScriptCount; ++i) sum += ReadU32LE(GlobalScriptList + 4 * i);
    for (uint32_t i = 0; i < GameEndScriptCount; ++i) sum += ReadU32LE(GameEndScriptList + 4 * i);
    for (int i = 0; i < Language_EntryCount; ++i) sum += Language_EntryNames[i] ? std::strlen(Language_EntryNames[i]) : 0;
    for (int l = 0; l < Language_Count; ++l) {
        const LanguageEntry& language = Language_Table[l];
        sum += language.name ? std::strlen(language.name) : 0;
        sum += language.region ? std::strlen(language.region) : 0;
        // Every language is read up to the one shared entry count, so a table shorter than that
        // shows here; a language without a table is skipped.
        for (int e = 0; language.texts && e < Language_EntryCount; ++e) sum += language.texts[e] ? std::strlen(language.texts[e]) : 0;
    }
    for (int i = 0; i < Option_ConstantCount; ++i) sum += std::strlen(Option_ConstantNames[i]) + std::strlen(Option_ConstantValues[i]);
    sum += Option_Text ? std::strlen(Option_Text) : 0;
    sum += std::strlen(GameFile_GetDisplayName()) + (GameProjectName ? std::strlen(GameProjectName) : 0);
    return sum;
}

// No count is asked for: the fixed range -1 to 63 also tries a negative index and indices past the
// last record, which must give null or something readable.
size_t WalkDebugInfo() {
    size_t sum = 0;
    for (int i = -1; i < 64; ++i) {
        if (const uint32_t* record = DebugInfo_GetForCode(i)) {
            // The first word counts the words after it, hence the <=: a record starting with 3 has
            // four words read, 0 to 3.
            for (uint32_t w = 0; w <= record[0]; ++w) sum += record[w];
        }
        if (const char* name = DebugInfo_GetInstanceName(i)) sum += std::strlen(name);
        if (const char* source = DebugInfo_GetSource(i)) sum += std::strlen(source);
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MarkMainThread();
    // Done once per process: a second call would save the guard as the reader it wraps, and it
    // would then call itself without end.
    FuzzGuardFunctionNames();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Keeps the casts to 32 bits below exact. An empty input still goes through both readers.
    if (size > 0xFFFFFFF0u) return 0;
    BeginPass();

    uint8_t* image = CopyImage(data, size);
    GameFile_Prepass(image, static_cast<uint32_t>(size));
    if (GameFile_ProcessChunks(image, static_cast<uint32_t>(size))) {
        // The volatile store makes the sum count as used, so the compiler cannot drop the reads
        // behind it.
        volatile size_t sink = WalkLoadedState();
        (void)sink;
    }
    // Runs even when the load above was refused, and on a fresh copy, so nothing the loader wrote
    // into its image reaches this reader.
    DebugInfo_Load(CopyImage(data, size), static_cast<uint32_t>(size));
    volatile size_t sink = WalkDebugInfo();
    (void)sink;

    ReleasePass();
    return 0;
}
