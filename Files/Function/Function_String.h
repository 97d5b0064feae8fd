#pragma once
// The string built-ins that measure, search, cut, edit, case-map, classify,
// trim and walk strings, and the built-ins that build, split and join them.
#include <cstdint>
#include <string>

struct RValue;
class CInstance;

// Whether the running built-in may make a text of `length` bytes; when no
// string can hold that many, reports "<built-in> :: the result would be N
// bytes long, more than a string can hold" and answers false.
bool String_FitsOrReport(uint64_t length);
// The built text becomes the result; one no string can hold is reported as
// String_FitsOrReport says, and the result is left as it was.
void String_SetResult(RValue& result, const std::string& text);

#define QX_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
QX_BUILTIN(F_Chr);
QX_BUILTIN(F_AnsiChar);
QX_BUILTIN(F_Ord);
QX_BUILTIN(F_StringLength);
QX_BUILTIN(F_StringPos);
QX_BUILTIN(F_StringPosExt);
QX_BUILTIN(F_StringLastPos);
QX_BUILTIN(F_StringLastPosExt);
QX_BUILTIN(F_StringCopy);
QX_BUILTIN(F_StringCharAt);
QX_BUILTIN(F_StringOrdAt);
QX_BUILTIN(F_StringByteLength);
QX_BUILTIN(F_StringByteAt);
QX_BUILTIN(F_StringSetByteAt);
QX_BUILTIN(F_StringDelete);
QX_BUILTIN(F_StringInsert);
QX_BUILTIN(F_StringLower);
QX_BUILTIN(F_StringUpper);
QX_BUILTIN(F_StringRepeat);
QX_BUILTIN(F_StringLetters);
QX_BUILTIN(F_StringDigits);
QX_BUILTIN(F_StringLettersDigits);
QX_BUILTIN(F_StringReplace);
QX_BUILTIN(F_StringReplaceAll);
QX_BUILTIN(F_StringCount);
QX_BUILTIN(F_StringHashToNewline);
QX_BUILTIN(F_StringTrimStart);
QX_BUILTIN(F_StringTrimEnd);
QX_BUILTIN(F_StringTrim);
QX_BUILTIN(F_StringStartsWith);
QX_BUILTIN(F_StringEndsWith);
QX_BUILTIN(F_StringForeach);
// Building, splitting and joining (Function_StringBuild.cpp).
QX_BUILTIN(F_String);
QX_BUILTIN(F_StringExt);
QX_BUILTIN(F_StringFormat);
QX_BUILTIN(F_StringSplit);
QX_BUILTIN(F_StringSplitExt);
QX_BUILTIN(F_StringJoin);
QX_BUILTIN(F_StringJoinExt);
QX_BUILTIN(F_StringConcat);
QX_BUILTIN(F_StringConcatExt);
QX_BUILTIN(F_HandleParse);
#undef QX_BUILTIN
