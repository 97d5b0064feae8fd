#pragma once
// UTF-8 in NUL-terminated byte strings. The routines classify every byte by
// its top bits and never validate; they do stop at a terminator that falls
// inside a sequence, so a truncated text is never read past its end.

// Decodes the character at *text and moves *text past it.
int UTF8_Decode(const char** text);
// Decodes the character at text without moving.
int UTF8_Peek(const char* text);
// Moves *text past the character it points at.
void UTF8_Next(const char** text);
// 1 to 4, from the lead byte alone.
int UTF8_SequenceLength(const char* text);

// Writes 1 to 4 bytes at *out and moves *out past them.
void UTF8_Encode(char** out, int codePoint);
int UTF8_EncodeToBuffer(char* buffer, int codePoint);
int UTF8_EncodedLength(int codePoint);

// Characters up to the terminator.
int UTF8_Length(const char* text);

// Code point differences at the first mismatch (or where a ends).
int UTF8_Compare(const char* a, const char* b);
int UTF8_CompareNoCase(const char* a, const char* b);
int UTF8_CompareN(const char* a, const char* b, int count);

const char* UTF8_Find(const char* text, const char* part);
// The last character whose code point is c1 or c2 (ASCII only), or null.
const char* UTF8_FindLast(const char* text, char c1, char c2);
bool UTF8_IsSpace(const char* text);

char* StrCopy(char* destination, const char* text);
