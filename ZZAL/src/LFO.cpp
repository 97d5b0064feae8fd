#include "ZZAL/src/LFO.h"
#include "ZZAL/src/ZZALHost.h"
#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Built from the engine allocator by the first oscillator and kept for the
// life of the process; a table that could not be had stays null.
const double* g_tables[LFO::kShapes] = {};
std::once_flag g_tablesBuilt;

double TableValue(int shape, double t) {
    switch (shape) {
        case 0: return 1.0 - t;
        case 1: return t;
        case 2: return (std::sin(2.0 * M_PI * t - M_PI / 2.0) + 1.0) / 2.0;
        case 3: return t < 0.5 ? 0.0 : 1.0;
        default: return t < 0.5 ? 2.0 * t : 2.0 - 2.0 * t;
    }
}

void BuildTables() {
    for (int shape = 0; shape < LFO::kShapes; ++shape) {
        auto* table = static_cast<double*>(ZZAL_Alloc(LFO::kTableSize * sizeof(double)));
        if (!table) continue;
        for (int i = 0; i < LFO::kTableSize; ++i) table[i] = TableValue(shape, static_cast<double>(i) / LFO::kTableSize);
        g_tables[shape] = table;
    }
}

}  // namespace

double LFO_WrapPhase(double phase) {
    if (!std::isfinite(phase)) return 0.0;
    phase -= std::floor(phase);
    // A tiny negative phase rounds up to exactly 1.
    return phase < 1.0 ? phase : 0.0;
}

LFO::LFO() {
    std::call_once(g_tablesBuilt, BuildTables);
    UpdateIncrement();
}

double LFO::Tick() {
    const double* table = g_tables[shape_];
    double value = 1.0;  // a missing table leaves the signal at full level
    if (table) {
        double position = phase_ * kTableSize;
        int i = static_cast<int>(position);
        double fraction = position - i;
        value = table[i] + (table[(i + 1) % kTableSize] - table[i]) * fraction;
    }
    phase_ += increment_;
    if (phase_ >= 1.0) phase_ = LFO_WrapPhase(phase_);
    return value;
}

void LFO::UpdateIncrement() {
    // Without a device rate the oscillator holds its phase.
    increment_ = sampleRate_ > 0 ? frequency_ / sampleRate_ : 0.0;
}

void LFO::SetSampleRate(int32_t rate) {
    sampleRate_ = rate;
    UpdateIncrement();
}

void LFO::SetFrequency(double hertz) {
    frequency_ = std::isnan(hertz) ? 0.0 : std::clamp(hertz, 0.0, 20.0);
    UpdateIncrement();
}

void LFO::SetShape(double shape) {
    shape_ = std::isnan(shape) ? 0 : static_cast<int32_t>(std::clamp(std::trunc(shape), 0.0, kShapes - 1.0));
}

void LFO::SetPhaseOffset(double offset) {
    phase_ = LFO_WrapPhase(phase_ + (offset - offset_));
    offset_ = offset;
}

void LFO::SetPhase(double phase) { phase_ = LFO_WrapPhase(phase); }
