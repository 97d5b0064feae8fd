// Services shared by the array built-in files, and Array_ResolveRange, which
// the string built-ins share.
#include "Files/Function/Function_ArraySupport.h"

#include <cmath>
#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/RValueConvert.h"

namespace {
// A double count or offset as an int32 the walk can use (values beyond the
// int32 range are clamped; every array is shorter than that anyway).
int32_t ClampToInt32(double d) {
    if (d >= 2147483647.0) return 2147483647;
    if (d <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(d);
}
}  // namespace

ArrayRange Array_ResolveRange(int32_t n, double offset, double count) {
    double start = 0.0;
    if (offset >= 0) start = offset < n ? offset : n;
    else if (offset < 0) start = offset + n > 0 ? offset + n : 0.0;
    int32_t first = ClampToInt32(std::trunc(start));
    if (count >= 0) {
        double available = static_cast<double>(n - first);
        return ArrayRange{first, ClampToInt32(count < available ? count : available), 1};
    }
    double reach = static_cast<double>(first) + 1;
    int32_t number = std::isnan(count) ? ClampToInt32(reach) : ClampToInt32(-count < reach ? -count : reach);
    if (first >= n && number > 0) {  // the position at the end does not exist
        first = n - 1;
        --number;
    }
    return ArrayRange{first, number, -1};
}

ArrayRange ArrayRange_FromArgs(int argc, RValue* args, int offsetIndex, int32_t length) {
    double offset = argc > offsetIndex ? Arg_GetReal(args, offsetIndex) : 0.0;
    double count = argc > offsetIndex + 1 ? Arg_GetReal(args, offsetIndex + 1) : static_cast<double>(length);
    return Array_ResolveRange(length, offset, count);
}

RValueArray* ArrayResult_New(RValue& result) {
    RValue_Free(&result);
    RValue_NewArray(&result);
    if (result.arr) result.arr->owner = CurrentArrayOwner;
    return result.arr;
}
