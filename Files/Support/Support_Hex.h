#pragma once
// Hexadecimal digits of the byte stream's text form.

char Hex_DigitOf(int nibble);  // upper case
int Hex_ValueOf(char c);       // either case; only meaningful for hex digits
bool Hex_IsDigit(char c);
