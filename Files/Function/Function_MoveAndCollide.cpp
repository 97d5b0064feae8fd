// move_and_collide: the calling instance moves by (dx, dy) in equal steps,
// each tested against the target with the placement test; a blocked step
// slides sideways (or along the given offset direction) by growing amounts
// until a free place is found. The result is an array of the refs of
// everything met, each once, in the order first met.
#include <cmath>
#include <cstdint>
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/VM_Compare.h"
#include "Files/Function/Function_Collision.h"
#include "Files/Function/Function_Movement.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CInstanceIterator.h"

namespace {

constexpr float DEFAULT_ITERATIONS = 4;
// More steps than this only split the move below a hundredth of a pixel
// for any move across a room, and each costs placement tests: a larger
// count is taken as this one.
constexpr float MAX_ITERATIONS = 10000;
constexpr float HALF_SQRT2 = 0.70710677f;

struct SlideOptions {
    float iterations = DEFAULT_ITERATIONS;
    float xoff = 0, yoff = 0;
    float maxX = -1, maxY = -1;  // below 0: that axis is not clamped
};

// An optional argument: its default when not passed or undefined.
float OptionalFloat(int argc, RValue* args, int index, float fallback) {
    if (argc <= index || RValue_IsUndefined(&args[index])) return fallback;
    return Arg_GetFloat(args, index);
}

SlideOptions ReadSlideOptions(int argc, RValue* args) {
    SlideOptions o;
    if (argc >= 4) o.iterations = OptionalFloat(argc, args, 3, DEFAULT_ITERATIONS);
    if (argc >= 6) {
        o.xoff = OptionalFloat(argc, args, 4, 0);
        o.yoff = OptionalFloat(argc, args, 5, 0);
    }
    if (argc >= 8) {
        o.maxX = OptionalFloat(argc, args, 6, -1);
        o.maxY = OptionalFloat(argc, args, 7, -1);
    }
    return o;
}

class SlidingMove {
public:
    SlidingMove(CInstance* self, RValue* target, RValue* hits, const SlideOptions& o)
        : m_self(self), m_target(target), m_hits(hits), m_startX(self->i_x), m_startY(self->i_y), m_maxX(o.maxX),
          m_maxY(o.maxY) {}

    // Moves to (x, y), clamped, when nothing of the target is met there;
    // otherwise adds what was met to the hits. A place that is not a
    // number is never free.
    bool TryMove(float x, float y) {
        x = Clamp(x, m_startX, m_maxX);
        y = Clamp(y, m_startY, m_maxY);
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
        const int64_t met = Instance_PlaceValue(m_self, m_target, x, y);
        if (met < 0) {
            m_self->SetPosition(x, y);
            return true;
        }
        AddHit(met);
        return false;
    }

private:
    static float Clamp(float v, float start, float maximum) {
        if (!(maximum >= 0)) return v;
        if (v < start - maximum) return start - maximum;
        if (v > start + maximum) return start + maximum;
        return v;
    }

    void AddHit(int64_t payload) {
        for (int64_t seen : m_seen)
            if (seen == payload) return;
        m_seen.push_back(payload);
        RValue ref;
        RValue_InitRef(&ref, static_cast<uint32_t>(static_cast<uint64_t>(payload) >> 32),
                       static_cast<int32_t>(payload & 0xFFFFFFFF));
        Array_WriteSlot(m_hits, &ref, nullptr, static_cast<int32_t>(m_seen.size() - 1));
    }

    CInstance* m_self;
    RValue* m_target;
    RValue* m_hits;
    const float m_startX, m_startY, m_maxX, m_maxY;
    std::vector<int64_t> m_seen;
};

}  // namespace

void F_MoveAndCollide(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (!IsInstanceObject(ObjectOf(self))) {
        RuntimeError_Report("Error:: move_and_collide::current self is not an instance");
        return;
    }
    RValue_NewArray(&result);
    const float dx = Arg_GetFloat(args, 0), dy = Arg_GetFloat(args, 1);
    SlideOptions o = ReadSlideOptions(argc, args);
    if (o.iterations > MAX_ITERATIONS) o.iterations = MAX_ITERATIONS;
    // -1 and -2 name self and other, as for place_meeting.
    RValue* target = &args[2];
    if (RValue_IsNumber(target)) {
        if (target->real == TARGET_SELF) RValue_InitReal(target, self->i_id);
        else if (target->real == TARGET_OTHER && IsInstanceObject(ObjectOf(other))) RValue_InitReal(target, other->i_id);
        if (target->real == TARGET_NOONE) return;
    }
    if (Instance_PlaceValue(self, target, self->i_x, self->i_y) >= 0) return;
    if (std::fabs(dx) < g_MathEpsilon && std::fabs(dy) < g_MathEpsilon) return;

    bool offset = o.xoff != 0 || o.yoff != 0;
    float ox = 0, oy = 0;
    if (offset) {
        const float length = std::sqrt(o.xoff * o.xoff + o.yoff * o.yoff);
        ox = o.xoff / length;
        oy = o.yoff / length;
    }
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!std::isfinite(length) || !(o.iterations > 0)) return;
    const float ux = dx / length, uy = dy / length;
    const float step = length / o.iterations;
    float remaining = length;

    SlidingMove mover(self, target, &result, o);
    for (int64_t i = 0; static_cast<float>(i) < o.iterations; ++i) {
        float s = step;
        if (s > remaining) {
            if (remaining <= 0) break;
            s = remaining;
        }
        if (mover.TryMove(self->i_x + ux * s, self->i_y + uy * s)) {
            remaining -= s;
            continue;
        }
        // Blocked: slide by growing amounts, to the left of the motion
        // first, then to the right (or along the offset direction).
        bool moved = false;
        for (int64_t k = 1; !moved && static_cast<float>(k) <= o.iterations - static_cast<float>(i); ++k) {
            const float kf = static_cast<float>(k), reach = HALF_SQRT2 * s;
            if (offset) {
                moved = mover.TryMove(self->i_x + reach * (ux + kf * ox), self->i_y + reach * (uy + kf * oy));
            } else {
                moved = mover.TryMove(self->i_x + reach * (ux + kf * uy), self->i_y + reach * (uy - kf * ux)) ||
                        mover.TryMove(self->i_x + reach * (ux - kf * uy), self->i_y + reach * (uy + kf * ux));
            }
            if (moved) remaining -= s * kf;
        }
        if (!moved) break;
    }
}
