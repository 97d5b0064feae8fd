#pragma once
// The highscore table: the ten best scores with a name each, position 1 the
// best. It is read from "hiscore.dat" in the save area when the built-ins are
// registered and written back at shutdown when an entry was added.
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int HIGHSCORE_COUNT = 10;

// Every entry "<nobody>" with 0; the changed flag stays as it is, so a
// cleared table alone is never written back.
void Highscore_Reset();
void Highscore_Clear();
// Puts (name, score) above the first entry with a strictly lower score and
// drops the last one; a score no entry is lower than changes nothing.
void Highscore_Add(const char* name, int32_t score);
// Positions 1 to 10; outside them 0 and no name.
int32_t Highscore_Value(int position);
// Null for an entry without a name.
const char* Highscore_Name(int position);
bool Highscore_Changed();

void Highscore_Load();
// Writes the file only when the table changed since it was loaded.
void Highscore_Save();

// The file's byte form: the whole file for the current table, and the
// reading of one into the table (false when it is not a highscore file).
std::string Highscore_Encode();
bool Highscore_Decode(const uint8_t* data, size_t size);
