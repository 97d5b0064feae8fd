/*
 * Writes an int's digits last first, then turns them round in place.
 */
#include "Files/Base/IntToString.h"
#include <algorithm>

char* IntToStringRadix(int value, char* buffer, int radix) {
    // Indexed by 35 + remainder, so a negative remainder picks the same digit.
    static const char digits[] = "zyxwvutsrqponmlkjihgfedcba9876543210123456789abcdefghijklmnopqrstuvwxyz";
    if (radix < 2 || radix > 36) {
        buffer[0] = '\0';
        return buffer;
    }
    char* p = buffer;
    int rest = value;
    // The value is never negated, so INT_MIN works too. In radix 16, -26 gives 'a', '1', '-',
    // reversed to "-1a".
    do {
        *p++ = digits[35 + rest % radix];
        rest /= radix;
    } while (rest != 0);
    if (value < 0) *p++ = '-';
    *p = '\0';
    std::reverse(buffer, p);
    return buffer;
}
