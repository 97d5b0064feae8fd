#pragma once
// The tables of the file built-ins, registered together by InitFileFunctions
// (Files/Buffer/Buffer.h) in this order.
void File_RegisterSlotBuiltins();
void File_RegisterIniBuiltins();
void File_RegisterSystemBuiltins();
void File_RegisterZipBuiltins();
void File_RegisterHttpBuiltins();
