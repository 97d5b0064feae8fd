/*
 * Maps each four-character tag to the readers that the two passes run for it, and keeps the damage
 * flag that readers raise. Registrations replace entries in the table, and the passes then ask it
 * for a tag's reader, its trace line and how the main pass should treat it. The reader and the
 * disposition are both looked up at the time of the call, so a registration has to happen before
 * the pass that needs it. The flag stays set until it is cleared explicitly.
 */
#include "Files/Runner/GameFileChunks.h"

#include "Files/Base/Console.h"
#include "Files/Runner/GameFileReaders.h"
#include "Files/Runner/GameImage.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

struct ChunkTableEntry {
    // Four characters and a terminator; lookups compare only the four.
    char tag[5];
    ChunkReader prepass;        // null: nothing in the prepass
    ChunkReader main;           // null: skipped by the main pass (unless unknown)
    bool unknownInMainPass;     // GEN7 and GENL: the main pass does not take them
    const char* prepassTrace;   // traced before the prepass reader runs
};

// Constant-initialised, so that registrations made during static
// initialisation of other units can never be overwritten by it.
constexpr ChunkReader kPlaceholder = GameFile_PlaceholderReader;

// Every tag the runner knows. Order does not matter here; the file's order
// is the compiler's.
ChunkTableEntry s_table[] = {
    {"GEN8", GameFile_ReadHeaderPrepass, GameFile_ReadHeaderMain, false, nullptr},
    {"GEN7", GameFile_ReadHeaderPrepass, nullptr, true, nullptr},
    {"GENL", GameFile_ReadHeaderPrepass, nullptr, true, nullptr},
    {"OPTN", nullptr, GameFile_ReadOptions, false, nullptr},
    {"LANG", nullptr, GameFile_ReadLanguages, false, nullptr},
    {"EXTN", GameFile_ReadExtensions, nullptr, false, nullptr},
    {"SOND", nullptr, kPlaceholder, false, nullptr},
    {"AGRP", nullptr, kPlaceholder, false, nullptr},
    {"AUDO", nullptr, kPlaceholder, false, nullptr},
    {"SPRT", nullptr, kPlaceholder, false, nullptr},
    {"BGND", nullptr, kPlaceholder, false, nullptr},
    {"FONT", nullptr, kPlaceholder, false, nullptr},
    {"TGIN", nullptr, kPlaceholder, false, nullptr},
    {"TAGS", nullptr, kPlaceholder, false, nullptr},
    {"EMBI", nullptr, kPlaceholder, false, nullptr},
    {"TPAG", nullptr, GameFile_ReadTexturePages, false, nullptr},
    {"TXTR", nullptr, GameFile_ReadTextures, false, nullptr},
    {"PATH", nullptr, kPlaceholder, false, nullptr},
    {"TMLN", nullptr, kPlaceholder, false, nullptr},
    {"PSEM", nullptr, kPlaceholder, false, nullptr},
    {"PSYS", nullptr, kPlaceholder, false, nullptr},
    {"SCPT", nullptr, kPlaceholder, false, nullptr},
    {"GLOB", nullptr, GameFile_ReadGlobalScripts, false, nullptr},
    {"QXEN", nullptr, GameFile_ReadGameEndScripts, false, nullptr},
    {"SHDR", nullptr, kPlaceholder, false, nullptr},
    {"FEDS", nullptr, kPlaceholder, false, nullptr},
    {"OBJT", nullptr, kPlaceholder, false, nullptr},
    {"ROOM", nullptr, kPlaceholder, false, nullptr},
    {"ACRV", nullptr, kPlaceholder, false, nullptr},
    {"SEQN", nullptr, kPlaceholder, false, nullptr},
    {"CODE", GameFile_ReadCodeTable, kPlaceholder, false, "Code_Load()\n"},
    {"VARI", kPlaceholder, nullptr, false, "VARI_Load()\n"},
    {"FUNC", nullptr, kPlaceholder, false, nullptr},
    {"STRG", GameFile_ReadStringTable, nullptr, false, "ID_STRG\n"},
    {"FEAT", nullptr, GameFile_ReadFeatures, false, nullptr},
    {"NINE", nullptr, GameFile_ReadNineSlice, false, nullptr},
    {"DAFL", nullptr, nullptr, false, nullptr},
    {"HELP", nullptr, nullptr, false, nullptr},
    {"RASP", nullptr, nullptr, false, nullptr},
    {"PSPS", nullptr, nullptr, false, nullptr},
    {"STAT", nullptr, nullptr, false, nullptr},
};

bool s_damaged = false;

// Compares exactly four bytes, so a tag can be passed straight from the file without a terminator,
// but it must have four readable bytes. The entry is returned writable for
// GameFile_SetChunkReader.
ChunkTableEntry* Find(const char* tag) {
    if (!tag) return nullptr;
    for (ChunkTableEntry& entry : s_table) {
        if (std::memcmp(entry.tag, tag, 4) == 0) return &entry;
    }
    return nullptr;
}

} // namespace

bool GameFile_PlaceholderReader(uint8_t* data, uint32_t size, uint8_t*) {
    const ByteRange image = GameImage_Range();
    // The test against the image start comes before the subtraction, since a negative distance
    // would become a huge unsigned offset.
    if (!data || data < image.begin || !image.Holds(static_cast<uint64_t>(data - image.begin), size)) {
        GameFile_ReportDamage("chunk data outside the file");
        return false;
    }
    return true;
}

bool GameFile_SetChunkReader(const char* tag, ChunkPass pass, ChunkReader reader) {
    ChunkTableEntry* entry = Find(tag);
    // A null reader is refused, so a registration can replace a reader or fill an empty slot but
    // cannot turn a chunk into a skipped one.
    if (!entry || !reader) return false;
    (pass == ChunkPass::Prepass ? entry->prepass : entry->main) = reader;
    return true;
}

ChunkReaderRegistration::ChunkReaderRegistration(const char* tag, ChunkPass pass, ChunkReader reader) {
    if (!GameFile_SetChunkReader(tag, pass, reader)) {
        // Registrations are meant as static objects, and the order of static initialisation
        // between units is not fixed, so this writes to stderr without using the runner console.
        // The precision in %.4s stops the output after four characters even when the tag has no
        // terminator.
        std::fprintf(stderr, "chunk reader for unknown tag \"%.4s\" not installed\n", tag ? tag : "");
    }
}

ChunkDisposition GameFile_MainPassDisposition(const char* tag) {
    const ChunkTableEntry* entry = Find(tag);
    // The flag is tested before the reader, so GEN7 stays Unknown even if a main reader is
    // installed for it. By contrast STRG, which has no main reader in the table, is Skipped, and
    // OPTN is Read.
    if (!entry || entry->unknownInMainPass) return ChunkDisposition::Unknown;
    return entry->main ? ChunkDisposition::Read : ChunkDisposition::Skipped;
}

ChunkReader GameFile_GetChunkReader(const char* tag, ChunkPass pass) {
    const ChunkTableEntry* entry = Find(tag);
    // Null means either an unknown tag or a known one with nothing to run; for the main pass,
    // GameFile_MainPassDisposition tells the two apart.
    if (!entry) return nullptr;
    return pass == ChunkPass::Prepass ? entry->prepass : entry->main;
}

const char* GameFile_PrepassTrace(const char* tag) {
    const ChunkTableEntry* entry = Find(tag);
    return entry ? entry->prepassTrace : nullptr;
}

bool GameFile_IsPlaceholderReader(const char* tag, ChunkPass pass) {
    // An unknown tag yields a null reader and so answers false. CODE starts out true for the main
    // pass and false for the prepass, which has a real reader.
    return GameFile_GetChunkReader(tag, pass) == kPlaceholder;
}

void GameFile_ReportDamage(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 1023 characters and still terminated.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_RunnerConsole->Output("Damaged game file: %s\n", text);
    s_damaged = true;
}

void GameFile_MarkDamaged() { s_damaged = true; }

bool GameFile_IsDamaged() { return s_damaged; }

void GameFile_ClearDamage() { s_damaged = false; }

ChunkTagText GameFile_TagText(const uint8_t* tag) {
    // Zero-initialising all five bytes supplies the terminator that the four copied bytes lack.
    // The text is returned by value, so a caller that uses .text of the temporary directly must do
    // so within the same expression.
    ChunkTagText text{};
    std::memcpy(text.text, tag, 4);
    return text;
}
