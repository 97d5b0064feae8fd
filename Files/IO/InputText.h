#pragma once
// UTF-8 to and from the code points the typed-text tables hold.
#include <cstddef>
#include <cstdint>

// Appends the UTF-8 form of one code point (nothing for a value that is not
// a Unicode scalar); returns the bytes written, at most 4.
size_t InputText_EncodeUtf8(int32_t codePoint, char* out);
// Decodes one code point at text (not at its terminator); *length receives
// the bytes used. A byte that starts no valid sequence stands for itself.
int32_t InputText_DecodeUtf8(const char* text, size_t* length);
