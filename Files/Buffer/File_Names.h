#pragma once
// File names split as text ('/' and '\\' both separate), and the one search
// over the save area and the bundle that file_find_* walk.
#include <string>

std::string FileName_Name(const char* name);
// Up to and including the last separator; a bare name takes the directory
// of the file it names in the save area, else the bundle ("" in neither).
std::string FileName_Path(const char* name);
// Before the last separator, with the same fallback as FileName_Path.
std::string FileName_Dir(const char* name);
std::string FileName_Ext(const char* name);
std::string FileName_ChangeExt(const char* name, const char* extension);

// Starts a new search: the names matching the mask in the save area, then
// those in the bundle not already found, each once. "" when none matches.
std::string FileFind_First(const char* mask);
// The next name of the search; "" after the last and without a search.
std::string FileFind_Next();
void FileFind_Close();
