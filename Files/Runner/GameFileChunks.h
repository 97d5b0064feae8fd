#pragma once
// The chunk table: every tag the game file may carry, with what the prepass
// and the main pass do with it. Subsystems install their readers here:
//
//   static ChunkReaderRegistration s_sprites("SPRT", ChunkPass::Main, Sprite_Load);
//
// Until a subsystem does, a known tag gets a placeholder reader that checks
// only that the chunk lies inside the file. Readers get the chunk data, its
// size and the image start; their results are not looked at. A reader that
// finds the data damaged reports through GameFile_ReportDamage, which fails
// the load.
#include <cstdint>

using ChunkReader = bool (*)(uint8_t* data, uint32_t size, uint8_t* image);

enum class ChunkPass { Prepass, Main };

// Installs the reader of a tag the table knows for one pass; false (and
// nothing installed) for a tag the table does not know.
bool GameFile_SetChunkReader(const char* tag, ChunkPass pass, ChunkReader reader);

struct ChunkReaderRegistration {
    ChunkReaderRegistration(const char* tag, ChunkPass pass, ChunkReader reader);
};

// How the main pass treats a tag.
enum class ChunkDisposition {
    Read,      // handed to its reader
    Skipped,   // known, nothing to do in the main pass (STRG, VARI, EXTN, ...)
    Unknown,   // "unknown Chunk": the load fails
};

ChunkDisposition GameFile_MainPassDisposition(const char* tag);
// The reader that a pass runs for the tag (null: nothing to run).
ChunkReader GameFile_GetChunkReader(const char* tag, ChunkPass pass);
// The start-up trace line the prepass prints before the tag's reader runs.
const char* GameFile_PrepassTrace(const char* tag);
// True while the tag's reader for that pass is the placeholder.
bool GameFile_IsPlaceholderReader(const char* tag, ChunkPass pass);

// Damage found in the file: prints "Damaged game file: <text>\n" on the runner
// console and makes the current load fail.
void GameFile_ReportDamage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same without a message, for damage already reported otherwise.
void GameFile_MarkDamaged();
bool GameFile_IsDamaged();
void GameFile_ClearDamage();

// The tag of a chunk as a four-character text.
struct ChunkTagText {
    char text[5];
};
ChunkTagText GameFile_TagText(const uint8_t* tag);
