// The code, variable, function and script chunk readers, installed in the
// game file's chunk table.
#include "Files/Code/Code_Chunks.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Script/Script_Main.h"

namespace {

bool ReadCode(uint8_t* data, uint32_t, uint8_t* image) { return Code_RemapLegacyOpcodes(data, image); }

ChunkReaderRegistration s_code("CODE", ChunkPass::Main, ReadCode);
ChunkReaderRegistration s_variables("VARI", ChunkPass::Prepass, VARI_Load);
ChunkReaderRegistration s_functions("FUNC", ChunkPass::Main, FUNC_Load);
ChunkReaderRegistration s_scripts("SCPT", ChunkPass::Main, Script_LoadChunk);

} // namespace
