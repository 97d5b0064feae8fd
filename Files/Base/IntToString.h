#pragma once
// Integer to text in any radix from 2 to 36.

// Writes value in radix into buffer (room for 34 bytes covers every int) and
// answers buffer; a radix outside 2 to 36 gives the empty text.
char* IntToStringRadix(int value, char* buffer, int radix);
