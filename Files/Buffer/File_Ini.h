#pragma once
// The one ini file scripts have open at a time. Opening another, or closing
// it, writes a changed file back to the save area; so does shutdown, so a
// game that ends with its settings unclosed keeps them. Use without an open
// ini is a runtime error through the error hook.

enum IniLookup { INI_NOT_OPEN, INI_ABSENT, INI_FOUND };

// An empty name changes nothing; else the current ini is closed and the
// named one read (save area first, then the bundle; empty when in neither).
void Ini_Open(const char* name);
// As Ini_Open, with an ini parsed from the text that is never written.
void Ini_OpenFromString(const char* text);
// Closes the current ini: its text in the written form (a new text the
// caller frees), or null when none is open.
char* Ini_Close();

IniLookup Ini_ReadValue(const char* section, const char* key, const char** value);
void Ini_WriteString(const char* section, const char* key, const char* value);
void Ini_WriteReal(const char* section, const char* key, double value);
IniLookup Ini_FindKey(const char* section, const char* key);
IniLookup Ini_FindSection(const char* section);
void Ini_DeleteKey(const char* section, const char* key);
void Ini_DeleteSection(const char* section);
