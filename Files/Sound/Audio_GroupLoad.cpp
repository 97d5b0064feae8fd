// Loading an audio group from its file "audiogroup%d.dat" beside the game:
// the whole file is read, its AUDO list checked against the file's size,
// its blocks attached to the group's sounds, and the image handed to the
// engine, which gives it back through its freed-block queue once its load
// thread is done with it.
#include <cstdio>
#include <string>

#include "Files/Base/Console.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Sound/Audio_AudoList.h"
#include "Files/Sound/Audio_Interface.h"
#include "Platform/MemoryManager.h"
#include "ZZAL/src/Audio_Groups.h"

namespace {

constexpr uint32_t AUDO_TAG = 0x4f445541;  // "AUDO" read as a little-endian uint32
constexpr uint64_t AUDO_BODY_OFFSET = 16;

struct GroupLoadRequest {
    std::string fileName;
    uint8_t* image = nullptr;  // owned until the engine takes it
    uint32_t size = 0;
    int32_t group = -1;
};

uint32_t WordAt(const ByteRange& file, uint64_t offset) {
    uint32_t word = 0;
    file.U32(offset, &word);
    return word;
}

// The container's chunk at byte 8 must be AUDO with a non-zero size, and its
// list and every block must lie inside the file.
bool IsLoadableGroupFile(const ByteRange& file) {
    if (WordAt(file, 8) != AUDO_TAG || WordAt(file, 12) == 0) return false;
    return Audio_CheckAudoList(file, AUDO_BODY_OFFSET).whole;
}

void ReportFormatError(const GroupLoadRequest& request) {
    const ByteRange file{request.image, request.image + request.size};
    g_RunnerConsole->Output("Format error loading %s, id=%08x, size=%08x\n", request.fileName.c_str(),
                            WordAt(file, 8), WordAt(file, 12));
}

const char* StateText(int32_t state) {
    switch (state) {
    case 1: return "currently loading";
    case 2: return "already loaded";
    case 3: return "currently unloading";
    default: return "in an unknown state";
    }
}

// The engine owns the image once it has started the load; an image it
// refused (a group without sounds) is freed here, and no event will follow.
bool HandOver(const GroupLoadRequest& request) {
    const ByteRange file{request.image, request.image + request.size};
    Audio_AttachAudoList(file, AUDO_BODY_OFFSET, request.group);
    if (Audio_ReportResult(ZZAL_GroupLoad(request.group, request.image)) == 0) return true;
    MemoryManager::Free(request.image);
    return false;
}

}  // namespace

// The file is read and handed over at once. A file that is not a loadable
// group file answers false: no load event would ever follow, so a game
// waiting for one is told at once.
bool Audio_GroupLoad(int32_t group) {
    if (Audio_IsDisabled()) return false;
    int32_t count = 0;
    Audio_ReportResult(ZZAL_GroupGetCount(&count));
    if (group == 0 || group < 0 || group >= count) return false;
    int32_t state = 0;
    const uint32_t result = static_cast<uint32_t>(ZZAL_GroupGetState(group, &state));
    if (result != 0) {
        if (result != 8) Audio_ReportResult(result);
        return false;
    }
    if (state != 0) {
        const char* name = nullptr;
        Audio_ReportResult(ZZAL_GroupGetName(group, &name));
        g_RunnerConsole->Output("audio_group_load() -> Group '%s' is %s\n", name != nullptr ? name : "",
                                StateText(state));
        return false;
    }
    char fileName[128];
    std::snprintf(fileName, sizeof fileName, "audiogroup%d.dat", group);
    GroupLoadRequest request{fileName, nullptr, 0, group};
    request.image = LoadSave_ReadBundleFile(fileName, &request.size);
    if (request.image == nullptr) {
        g_RunnerConsole->Output("Failed to load %s\n", fileName);
        return false;
    }
    if (!IsLoadableGroupFile(ByteRange{request.image, request.image + request.size})) {
        ReportFormatError(request);
        MemoryManager::Free(request.image);
        return false;
    }
    return HandOver(request);
}
