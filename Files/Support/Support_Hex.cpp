/*
 * Converts nibbles and hex digits; bit 0x40 marks letters, so 'a' gives 1 + 9 = 10.
 */
#include "Files/Support/Support_Hex.h"

char Hex_DigitOf(int nibble) { return "0123456789ABCDEF"[nibble & 0x0F]; }

int Hex_ValueOf(char c) { return (c & 0x40) ? (c & 0x0F) + 9 : (c & 0x0F); }

bool Hex_IsDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
