// Random numbers for scripts. Every draw advances the one generator the whole
// runner shares, so the order of draws inside each built-in is part of what a
// seed reproduces: random draws before reading its argument, the integer
// forms draw twice, choose once.
#include "Files/Function/Function_Random.h"

#include <cstdlib>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Support/Linux/Timing.h"
#include "Files/Support/Support_Random.h"
#include "multiplayer/Rollback.h"

namespace {
// Low 32 bits from the first draw, high 31 from the second.
uint64_t Random63() {
    uint64_t low = Random_Next();
    uint64_t high = Random_Next() & 0x7FFFFFFFu;
    return (high << 32) | low;
}

bool SeedWritable() {
    if (!g_RandomSeedReadOnly) return true;
    RuntimeError_Report("The random number seed is set to be read-only");
    return false;
}

uint64_t Magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }
}  // namespace

void F_Random(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    double unit = Random_Real(1.0);
    RValue_InitReal(&result, unit * Arg_GetReal(args, 0));
}

void F_RandomRange(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    double low = Arg_GetReal(args, 0), high = Arg_GetReal(args, 1);
    double unit = Random_Real(1.0);
    RValue_InitReal(&result, unit * std::abs(high - low) + (low < high ? low : high));
}

// 0 to n inclusive (n to 0 for a negative n); the span is taken in unsigned
// arithmetic so that the extreme int64 arguments cannot overflow.
void F_IRandom(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    int64_t n = Arg_GetInt64(args, 0);
    uint64_t span = Magnitude(n) + 1;
    uint64_t r = Random63();
    uint64_t pick = span == 0 ? r : r % span;
    RValue_InitReal(&result, n < 0 ? -static_cast<double>(pick) : static_cast<double>(pick));
}

void F_IRandomRange(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    int64_t first = Arg_GetInt64(args, 0), second = Arg_GetInt64(args, 1);
    int64_t low = first < second ? first : second;
    uint64_t span = static_cast<uint64_t>(first < second ? second : first) - static_cast<uint64_t>(low) + 1;
    uint64_t r = Random63();
    uint64_t pick = span == 0 ? r : r % span;
    RValue_InitReal(&result, static_cast<double>(static_cast<int64_t>(static_cast<uint64_t>(low) + pick)));
}

void F_RandomSetSeed(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (!SeedWritable()) return;
    Random_SetSeed(Arg_GetUint32(args, 0));
    RValue_InitReal(&result, 0.0);
}

void F_RandomGetSeed(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, static_cast<double>(Random_GetSeed()));
}

// The seed mixes both halves of the absolute monotonic clock in microseconds.
void F_Randomize(RValue& result, CInstance*, CInstance*, int, RValue*) {
    if (!SeedWritable()) return;
    uint64_t t = static_cast<uint64_t>(Timing_Time() + Timing_StartTime());
    uint32_t low = static_cast<uint32_t>(t), high = static_cast<uint32_t>(t >> 32);
    uint32_t seed = (high + low) ^ ((low << 16) | (low >> 16));
    Random_SetSeed(seed);
    RValue_InitReal(&result, static_cast<double>(seed));
}

void F_Choose(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc <= 0) {
        RValue_InitReal(&result, 0.0);
        return;
    }
    RValue_CopyInto(&result, &args[Random_Int(argc)]);
}
