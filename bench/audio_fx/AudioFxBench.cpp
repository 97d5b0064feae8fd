// Audio effect benchmark (not a test). See EffectRows.cpp for what each
// row measures.
//
// usage: bench_audio_fx
#include "bench/audio_fx/EffectRows.h"

int main() {
    PrintEffectRows();
    return 0;
}
