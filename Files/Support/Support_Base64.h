#pragma once
// Base64 (RFC 4648 alphabet, '=' padding), URL percent-encoding and quote
// blanking.

// Encodes length bytes and a terminating NUL into output. Needs
// 4 * ceil(length / 3) + 1 bytes; when outputSize is smaller the error is
// reported, the output is left empty and -1 answered. Else the characters
// written (without the NUL).
int Base64_Encode(const void* source, int length, char* output, int outputSize);
// Decodes until the first '=', non-base64 character or the terminator,
// never writing past output + outputSize - 1. With terminate set the last
// byte is kept for the NUL that ends the output. Answers the bytes decoded.
int Base64_Decode(const char* text, int outputSize, void* output, bool terminate);
// The bytes a padded base64 text decodes to.
int Base64_DecodedLength(const char* text);

// A new memory-manager text with every byte other than ASCII letters,
// digits and "-._~" written as %XX; null for a null or empty text.
char* URL_Encode(const char* text);
// Replaces every '"' by a blank, in place.
char* StripQuotes(char* text);
