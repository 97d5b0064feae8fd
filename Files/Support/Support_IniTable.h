#pragma once
// The name-ordered and creation-ordered record tables behind IniFile.
#include "Files/Support/Support_IniFile.h"

using IniNameOf = const char* (*)(const void* record);

// Index of the record named name in byName, or -(insertion point) - 1.
int IniTable_Search(const IniTable* table, const char* name, IniNameOf nameOf);
void* IniTable_Find(const IniTable* table, const char* name, IniNameOf nameOf);
// Adds a record whose name is not yet present; false when memory runs out.
bool IniTable_Insert(IniTable* table, void* record, IniNameOf nameOf);
// Takes the record out of both orders and answers it, or null.
void* IniTable_Remove(IniTable* table, const char* name, IniNameOf nameOf);
void IniTable_Release(IniTable* table);
