/*
 * Both functions walk the same layout. The check proves that the count, the offset list and every
 * block with a non-zero offset fit in the file; the attach then reads the same words with no
 * bounds checks of its own, so it may only follow a check that came back whole.
 */
#include "Files/Sound/Audio_AudoList.h"

#include "Files/Sound/Audio_Interface.h"
#include "ZZAL/src/Audio_Assets.h"

AudoCheck Audio_CheckAudoList(ByteRange file, uint64_t bodyOffset) {
    AudoCheck check;
    uint32_t count = 0;
    if (!file.U32(bodyOffset, &count) || !file.Holds(bodyOffset + 4, uint64_t{count} * 4)) {
        check.whole = false;
        check.badIndex = count;
        return check;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = ReadU32LE(file.begin + bodyOffset + 4 + 4ull * i);
        uint32_t length = 0;
        if (offset == 0) continue;
        // The offset is widened before 4 is added, so the sum cannot wrap. A block at offset 100
        // with length 50 needs bytes 100 to 153.
        if (!file.U32(offset, &length) || !file.Holds(uint64_t{offset} + 4, length)) {
            check.whole = false;
            check.badIndex = i;
            return check;
        }
    }
    return check;
}

void Audio_AttachAudoList(ByteRange file, uint64_t bodyOffset, int32_t group) {
    const uint32_t count = ReadU32LE(file.begin + bodyOffset);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = ReadU32LE(file.begin + bodyOffset + 4 + 4ull * i);
        const uint8_t* block = offset != 0 ? file.begin + offset : nullptr;
        Audio_ReportResult(static_cast<uint32_t>(ZZAL_AudioAttachData(group, static_cast<int32_t>(i), block)));
    }
}
