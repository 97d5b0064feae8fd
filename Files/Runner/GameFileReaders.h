#pragma once
// The chunk readers of the game-file units themselves, as the chunk table
// installs them.
#include <cstdint>

bool GameFile_ReadHeaderPrepass(uint8_t* data, uint32_t size, uint8_t* image);
bool GameFile_ReadHeaderMain(uint8_t* data, uint32_t size, uint8_t* image);
bool GameFile_ReadCodeTable(uint8_t* data, uint32_t size, uint8_t* image);
bool GameFile_ReadStringTable(uint8_t* data, uint32_t size, uint8_t* image);
bool GameFile_ReadGlobalScripts(uint8_t* data, uint32_t size, uint8_t* image);
bool GameFile_ReadGameEndScripts(uint8_t* data, uint32_t size, uint8_t* image);
bool GameFile_ReadFeatures(uint8_t* data, uint32_t size, uint8_t* image);
bool GameFile_ReadTexturePages(uint8_t* data, uint32_t size, uint8_t* image);
bool GameFile_ReadTextures(uint8_t* data, uint32_t size, uint8_t* image);
bool GameFile_ReadNineSlice(uint8_t* data, uint32_t size, uint8_t* image);
bool GameFile_ReadOptions(uint8_t* data, uint32_t size, uint8_t* image);
// The OPTN reader. False for a new-layout chunk whose layout version is not 2.
bool Option_Load(uint8_t* data, uint32_t size, uint8_t* image);
bool GameFile_ReadLanguages(uint8_t* data, uint32_t size, uint8_t* image);
// The EXTN reader: the package table, then the native libraries it names.
bool GameFile_ReadExtensions(uint8_t* data, uint32_t size, uint8_t* image);
// A known tag whose subsystem has not installed its reader yet.
bool GameFile_PlaceholderReader(uint8_t* data, uint32_t size, uint8_t* image);

// Releases what the list readers allocated (feature names, texture map).
void GameFile_FreeLists();
// Puts every header-derived value back to its default.
void GameFile_ResetHeader();
