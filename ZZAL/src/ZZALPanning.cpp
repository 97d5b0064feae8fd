/*
 * Turns a source's place and motion relative to the listener into one gain per output channel and
 * a frequency factor. zzalSetUpPanning fills the device's table of speaker gains by direction, and
 * zzalComputeSourceGains looks its rows up, so the setup has to come first. RowAngle and
 * DirectionRow must agree on the row numbering, since one builds the table and the other indexes
 * it. Every computed result passes through Finite before it is returned.
 */
#include "ZZAL/src/ZZALPanning.h"
#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr int kFrontLeft = 0;
constexpr int kFrontRight = 1;

struct Vec3 {
    float x, y, z;
};
Vec3 Load(const float* v) { return {v[0], v[1], v[2]}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A zero vector comes back unchanged instead of being divided by its length.
Vec3 Normalised(Vec3 v) {
    float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? Vec3{v.x / length, v.y / length, v.z / length} : v;
}

// The direction of panning row r: 0 ahead, 128 right, 256 behind, 384 left.
float RowAngle(int row) {
    static const float kQuadrantStart[] = {0.0f, kHalfPi, -kPi, -kHalfPi};
    int quadrant = row / 128;
    float step = static_cast<float>(row % 128);
    // This inverts the ratio |x| / (|x| + |z|) that DirectionRow uses. Row 64 gives atan(64 / 64),
    // 45 degrees to the right of ahead. The divisor runs from 128 down to 1 and so cannot be zero.
    return std::atan(step / (128.0f - step)) + kQuadrantStart[quadrant];
}

// Constant-power gains between the two neighbours of angle a on the ring.
void PanRow(float* row, float a, const float* ringAngles, const int* ringSpeakers, int count) {
    if (count == 1) {
        row[ringSpeakers[0]] = 1.0f;
        return;
    }
    for (int j = 1; j < count; ++j) {
        if (ringAngles[j - 1] <= a && a < ringAngles[j]) {
            // t runs from 0 at the left neighbour to a quarter turn at the right one, so the
            // squares of the two gains add up to 1. With speakers at -90 and 90 degrees, straight
            // ahead gives 0.707 for both.
            float t = (a - ringAngles[j - 1]) * kHalfPi / (ringAngles[j] - ringAngles[j - 1]);
            row[ringSpeakers[j - 1]] = std::cos(t);
            row[ringSpeakers[j]] = std::sin(t);
            return;
        }
    }
    float first = ringAngles[0];
    float last = ringAngles[count - 1];
    // The angle lies in the gap between the last speaker and the first, across the back. Angles
    // below the first are raised by a full turn so that the gap is one unbroken range.
    float t = ((a < first ? a + 2.0f * kPi : a) - last) * kHalfPi / (first + 2.0f * kPi - last);
    row[ringSpeakers[count - 1]] = std::cos(t);
    row[ringSpeakers[0]] = std::sin(t);
}

float Attenuation(int32_t model, float d, float minDistance, float maxDistance, float rolloff) {
    float clamped = std::min(std::max(d, minDistance), maxDistance);
    // With a reference distance of 1 and a rolloff of 1, a distance of 4 gives 0.25. Values that
    // would divide by zero or turn the sign give 1, no attenuation.
    auto inverse = [&](float distance) {
        float m = minDistance + rolloff * (distance - minDistance);
        return minDistance > 0.0f && m > 0.0f ? minDistance / m : 1.0f;
    };
    auto linear = [&](float distance) {
        return maxDistance != minDistance ? 1.0f - rolloff * (distance - minDistance) / (maxDistance - minDistance)
                                          : 1.0f;
    };
    auto exponent = [&](float distance) {
        return distance > 0.0f && minDistance > 0.0f ? std::pow(distance / minDistance, -rolloff) : 1.0f;
    };
    // Multiplies the gain by 1 at minDistance and by 0 at maxDistance. It divides by their
    // difference, so both callers first check that minDistance is the smaller.
    auto fade = [&] { return std::pow((maxDistance - clamped) / (maxDistance - minDistance), clamped / maxDistance); };
    switch (model) {
        case ZZAL_INVERSE_DISTANCE: return inverse(d);
        case ZZAL_INVERSE_DISTANCE_CLAMPED: return minDistance <= maxDistance ? inverse(clamped) : 1.0f;
        case ZZAL_LINEAR_DISTANCE: return linear(std::min(d, maxDistance));
        case ZZAL_LINEAR_DISTANCE_CLAMPED: return minDistance <= maxDistance ? linear(clamped) : 1.0f;
        case ZZAL_EXPONENT_DISTANCE: return exponent(d);
        case ZZAL_EXPONENT_DISTANCE_CLAMPED: return minDistance <= maxDistance ? exponent(clamped) : 1.0f;
        case ZZAL_INVERSE_DISTANCE_FADED: {
            float m = minDistance + rolloff * (clamped - minDistance);
            if (minDistance < maxDistance && minDistance > 0.0f && m > 0.0f) return minDistance / m * fade();
            return 1.0f;
        }
        case ZZAL_EXPONENT_DISTANCE_FADED:
            if (minDistance < maxDistance && minDistance > 0.0f) return std::pow(clamped / minDistance, -rolloff) * fade();
            return 1.0f;
        default: return 1.0f;
    }
}

float Cone(Vec3 direction, Vec3 toListener, const ZZALSource& source) {
    // Rounding can push the dot product of unit vectors just past 1, where acos returns NaN.
    float cosine = std::clamp(Dot(direction, toListener), -1.0f, 1.0f);
    float angle = std::acos(cosine) * 180.0f / kPi;
    float inner = source.coneInnerAngle;
    float outer = source.coneOuterAngle;
    if (angle < inner) return 1.0f;
    if (angle > outer) return source.coneOuterGain;
    if (!(outer > inner)) return 1.0f;  // an empty band between equal angles
    // Between the angles the gain falls in a straight line: with inner 30, outer 90 and outer gain
    // 0.2, an angle of 60 gives 0.6.
    return 1.0f + (source.coneOuterGain - 1.0f) * (angle - inner) / (outer - inner);
}

// Keeps a speed one unit inside the limit, because the Doppler divisor becomes zero at the limit
// itself.
float LimitSpeed(float v, float limit) {
    if (v >= limit) return limit - 1.0f;
    if (v <= -limit) return 1.0f - limit;
    return v;
}

// The panning row of a listener-space direction; non-finite input looks ahead.
int DirectionRow(float x, float z) {
    float sum = std::fabs(x) + std::fabs(z);
    // Adding 0.5 rounds to the nearest row. For x = 1, z = -1 this is 64.5, so row 64, ahead and
    // right; x = -1 mirrors it to 448.
    float scaled = sum > 0.0f ? std::fabs(x) * 128.0f / sum + 0.5f : 0.0f;
    int q = std::isfinite(scaled) ? static_cast<int>(scaled) : 0;
    int row = z <= 0.0f ? q : 256 - q;
    if (x < 0.0f) row = 512 - row;
    // A direction a hair left of ahead gives 512, which the mask folds back to row 0.
    return row & (ZZAL_PANNING_ROWS - 1);
}

// Numbers the engine let through may still overflow on the way (positions
// near the float range, a huge gain): a gain that is not finite would reach
// the device as noise, a frequency factor that is not finite would hold the
// source on one frame for ever. Such a block is silent at the plain rate,
// so the source still plays out and ends.
ZZALSourceGains Finite(ZZALSourceGains gains) {
    for (float& gain : gains.channel)
        if (!std::isfinite(gain)) gain = 0.0f;
    if (!std::isfinite(gains.frequencyFactor)) gains.frequencyFactor = 1.0f;
    return gains;
}

}  // namespace

void zzalSetUpPanning(ALCdevice_struct* device) {
    static const float kRingAngles[] = {-kHalfPi, kHalfPi};
    static const int kRingSpeakers[] = {kFrontLeft, kFrontRight};
    device->channelCount = 2;
    std::fill(std::begin(device->channelSpeakers), std::end(device->channelSpeakers), 0);
    device->channelSpeakers[0] = kFrontLeft;
    device->channelSpeakers[1] = kFrontRight;
    // PanRow writes just the speakers it pans between, so the other entries must already be zero.
    for (auto& row : device->panning) std::fill(std::begin(row), std::end(row), 0.0f);
    for (int r = 0; r < ZZAL_PANNING_ROWS; ++r) PanRow(device->panning[r], RowAngle(r), kRingAngles, kRingSpeakers, 2);
    device->SetChannelOrder();
}

float zzalStereoWeight(const ALCdevice_struct& device, int sourceChannel, int outputChannel) {
    int speaker = device.channelSpeakers[outputChannel];
    return (sourceChannel == 0 && speaker == kFrontLeft) || (sourceChannel == 1 && speaker == kFrontRight) ? 1.0f : 0.0f;
}

ZZALSourceGains zzalComputeSourceGains(const ZZALSource& source, const ALCcontext_struct& context,
                                       const ALCdevice_struct& device, float gainScale) {
    ZZALSourceGains result{};
    float dopplerProduct = context.dopplerFactor * source.dopplerFactor;
    float referenceSpeed = context.dopplerVelocity * context.speedOfSound;

    Vec3 position = Load(source.position);
    Vec3 velocity = Load(source.velocity);
    Vec3 direction = Load(source.direction);
    Vec3 listenerVelocity{0, 0, 0};
    // A relative source is already given in listener space and skips this step; the listener's
    // velocity then stays zero.
    if (!source.relative) {
        Vec3 forward = Normalised(Load(context.listenerForward));
        Vec3 up = Normalised(Load(context.listenerUp));
        Vec3 right = Normalised(Cross(forward, up));
        // The axes are x right, y up and z backwards, which is why DirectionRow takes a z of zero
        // or less as ahead.
        auto toListenerSpace = [&](Vec3 v) { return Vec3{Dot(right, v), Dot(up, v), -Dot(forward, v)}; };
        Vec3 listenerPosition = Load(context.listenerPosition);
        position = toListenerSpace({position.x - listenerPosition.x, position.y - listenerPosition.y,
                                    position.z - listenerPosition.z});
        velocity = toListenerSpace(velocity);
        direction = toListenerSpace(direction);
        listenerVelocity = toListenerSpace(Load(context.listenerVelocity));
    }

    float d = std::sqrt(Dot(position, position));
    Vec3 toListener = d != 0.0f ? Vec3{-position.x / d, -position.y / d, -position.z / d}
                                : Vec3{-position.x, -position.y, -position.z};
    direction = Normalised(direction);

    float minDistance = source.referenceDistance;
    float attenuation =
        Attenuation(source.distanceModel, d, minDistance, source.maxDistance, source.rolloffFactor);
    float cone = Cone(direction, toListener, source);
    // The minimum gain is a floor under distance, cone and source gain together. The listener gain
    // comes after it, so a listener gain of 0 still silences the source.
    float g = std::max(source.minGain, attenuation * gainScale * cone);
    float blockGain = context.listenerGain * g;

    // A non-spatial source plays equally in each channel, without panning or Doppler shift, but
    // its gain still includes the distance and cone factors.
    if (source.nonSpatial) {
        for (int i = 0; i < device.channelCount && i < ZZAL_SPEAKER_SLOTS; ++i) result.channel[i] = blockGain;
        result.frequencyFactor = 1.0f;
        return Finite(result);
    }

    result.frequencyFactor = 1.0f;
    if (dopplerProduct != 0.0f) {
        float limit = referenceSpeed / dopplerProduct;
        float vs = LimitSpeed(Dot(velocity, toListener), limit);
        float vl = LimitSpeed(Dot(listenerVelocity, toListener), limit);
        // Speeds count as positive along the line from source to listener. At a reference speed of
        // 340 and a product of 1, a source approaching at 34 gives 340 / 306, about 1.11, a higher
        // pitch.
        result.frequencyFactor = (referenceSpeed - vl * dopplerProduct) / (referenceSpeed - vs * dopplerProduct);
    }

    // Inside the reference distance x and z are not scaled to full length, so h drops below 1 and
    // the sound spreads. A source 0.25 to the right with a reference distance of 1 has h = 0.25
    // and ambient 0.53, giving about 0.78 right and 0.53 left. A source straight overhead has h =
    // 0 and plays evenly from both.
    float s = std::max(d, minDistance);
    float x = s > 0.0f ? position.x / s : position.x;
    float z = s > 0.0f ? position.z / s : position.z;
    int row = DirectionRow(x, z);
    float h = std::sqrt(x * x + z * z);
    float ambient = (1.0f - h) / std::sqrt(static_cast<float>(device.channelCount));
    for (int i = 0; i < device.channelCount && i < ZZAL_SPEAKER_SLOTS; ++i)
        result.channel[i] = (device.panning[row][device.channelSpeakers[i]] * h + ambient) * blockGain;
    return Finite(result);
}
