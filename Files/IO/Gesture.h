#pragma once
// The gesture recognisers. Each frame every live gesture looks at the touch
// tracks and either waits, turns into another gesture (a press becomes a tap
// or a drag, a tap a double tap), or queues events; two touches moving
// apart, together or around each other start a pinch or a rotation.
#include <cstdint>
#include <memory>
#include <vector>

struct TouchTrack;

// Gesture sub-events of the gesture event type; a global listener's
// sub-event is the same plus GESTURE_GLOBAL_OFFSET.
enum GestureSubEvent : int32_t {
    GESTURE_TAP = 0,
    GESTURE_DOUBLE_TAP = 1,
    GESTURE_DRAG_START = 2,
    GESTURE_DRAGGING = 3,
    GESTURE_DRAG_END = 4,
    GESTURE_FLICK = 5,
    GESTURE_PINCH_START = 6,
    GESTURE_PINCH_IN = 7,
    GESTURE_PINCH_OUT = 8,
    GESTURE_PINCH_END = 9,
    GESTURE_ROTATE_START = 10,
    GESTURE_ROTATING = 11,
    GESTURE_ROTATE_END = 12,
};
constexpr int32_t GESTURE_SUB_EVENT_COUNT = 13;
constexpr int32_t GESTURE_GLOBAL_OFFSET = 64;

enum GestureKind : int32_t {
    GESTURE_KIND_UNKNOWN = 0,
    GESTURE_KIND_TAP = 1,
    GESTURE_KIND_DOUBLE_TAP = 2,
    GESTURE_KIND_DRAG = 3,
    GESTURE_KIND_PINCH = 4,
    GESTURE_KIND_ROTATE = 5,
};
// The state of a gesture that is done and goes at the end of the frame.
constexpr int32_t GESTURE_FINISHED = -1;

struct GesturePoint {
    int32_t x = 0, y = 0;
    bool operator==(const GesturePoint&) const = default;
};

class CGesture {
public:
    CGesture(int32_t kind, int64_t now);
    virtual ~CGesture() = default;
    CGesture(const CGesture&) = delete;
    CGesture& operator=(const CGesture&) = delete;

    // One frame of recognition.
    virtual void Update(int64_t now) = 0;
    virtual bool UsesDevice(int32_t device) const = 0;
    virtual bool UsesTouch(int32_t touchId) const = 0;
    virtual int32_t GetTouchCount() const = 0;

    int32_t id;
    int32_t kind;
    int32_t state = 0;
    int64_t startTime;
    int64_t lastUpdateTime;
    // The instances the gesture's events go to, ids as collected.
    std::vector<int32_t> targets;

protected:
    // Queues sub-event `sub` with a map to the current target list.
    void Queue(int32_t sub, int32_t map) const;
    void Finish() { state = GESTURE_FINISHED; }
};

// One finger: the device and where it was pressed, was last frame and is
// now (window pixels); this frame's movement is current minus previous.
class CSingleFingerGesture : public CGesture {
public:
    CSingleFingerGesture(int32_t kind, int64_t now, int32_t device, GesturePoint current, GesturePoint start);
    bool UsesDevice(int32_t device) const override { return device == this->device; }
    bool UsesTouch(int32_t) const override { return false; }
    int32_t GetTouchCount() const override { return 1; }

    int32_t device;
    int32_t view = -1;
    GesturePoint current;
    GesturePoint previous;
    GesturePoint start;

protected:
    // Follows the device while it is held.
    void Track();
    // The event map of (current, previous), with the gesture's start point.
    int32_t MakeEventMap(GesturePoint at, GesturePoint before) const;
    bool Held() const;
    bool Moved() const;
    bool DragTimePassed(int64_t now) const;
    // Collects sub's targets at `at` afresh and queues sub with `map`.
    void QueueAt(int32_t sub, GesturePoint at, int32_t map);
    // A tap event at the current point with its count.
    void QueueTap(GesturePoint at, GesturePoint before, int32_t tapCount);
};

// A press not yet known to be a tap or a drag.
class CGestureUnknown : public CSingleFingerGesture {
public:
    CGestureUnknown(int64_t now, int32_t device, GesturePoint current, GesturePoint start)
        : CSingleFingerGesture(GESTURE_KIND_UNKNOWN, now, device, current, start) {}
    void Update(int64_t now) override;
};

class CGestureTap : public CSingleFingerGesture {
public:
    CGestureTap(int64_t now, int32_t device, GesturePoint current, GesturePoint start, int32_t tapCount = 0,
                int32_t kind = GESTURE_KIND_TAP)
        : CSingleFingerGesture(kind, now, device, current, start), tapCount(tapCount) {}
    void Update(int64_t now) override;
    int32_t tapCount;

private:
    void UpdateCounting(int64_t now);
    void UpdateSingle(int64_t now);
};

class CGestureDoubleTap : public CGestureTap {
public:
    CGestureDoubleTap(int64_t now, int32_t device, GesturePoint current, GesturePoint start)
        : CGestureTap(now, device, current, start, 0, GESTURE_KIND_DOUBLE_TAP) {}
    void Update(int64_t now) override;
};

class CGestureDrag : public CSingleFingerGesture {
public:
    CGestureDrag(int64_t now, int32_t device, GesturePoint current, GesturePoint start)
        : CSingleFingerGesture(GESTURE_KIND_DRAG, now, device, current, start) {}
    void Update(int64_t now) override;
};

// Two touches, by touch id.
class CTwoTouchGesture : public CGesture {
public:
    CTwoTouchGesture(int32_t kind, int64_t now, int32_t touch1, int32_t touch2)
        : CGesture(kind, now), touch1(touch1), touch2(touch2) {}
    bool UsesDevice(int32_t device) const override;
    bool UsesTouch(int32_t touchId) const override { return touchId == touch1 || touchId == touch2; }
    int32_t GetTouchCount() const override { return 2; }

    int32_t touch1;
    int32_t touch2;
    int32_t view = -1;

protected:
    // The two touches as this frame sees them.
    struct Pair {
        const TouchTrack* track[2];
        float x[2], y[2];  // latest window position, 0 without one
        bool gone;         // either touch missing or released
    };
    Pair ReadTouches() const;
    // The 23-key map: the 15 keys pinches and rotations share, the fixed
    // centre under `centreKey` ("midpoint", "pivot") and two values.
    int32_t MakeEventMap(const Pair& pair, const char* centreKey, float centreX, float centreY, const char* key1,
                         double value1, const char* key2, double value2) const;
};

class CGesturePinch : public CTwoTouchGesture {
public:
    CGesturePinch(int64_t now, int32_t touch1, int32_t touch2)
        : CTwoTouchGesture(GESTURE_KIND_PINCH, now, touch1, touch2) {}
    void Update(int64_t now) override;

    float midX = 0, midY = 0;  // window
    float initialDistance = 0;  // inches
    float previousDistance = 0;

private:
    void QueuePinch(int32_t sub, const Pair& pair, double relative, double absolute) const;
};

class CGestureRotate : public CTwoTouchGesture {
public:
    CGestureRotate(int64_t now, int32_t touch1, int32_t touch2)
        : CTwoTouchGesture(GESTURE_KIND_ROTATE, now, touch1, touch2) {}
    void Update(int64_t now) override;

    float pivotX = 0, pivotY = 0;  // window
    float startAngle = 0;          // radians
    float lastAngle = 0;
    float total = 0;

private:
    void QueueRotate(int32_t sub, const Pair& pair, double relative, double absolute) const;
};

// ---- The live gestures ----
// Appends a gesture; one appended during the frame's updates is updated in
// that same frame.
void Gesture_Add(std::unique_ptr<CGesture> gesture);
const std::vector<std::unique_ptr<CGesture>>& Gesture_List();

// ---- Shared measures ----
// The direction of the vector from touch p to touch q, in radians from the
// y axis (0 to 2 pi), from their inch positions; false when they coincide.
bool Gesture_AngleBetween(float px, float py, float qx, float qy, float* angle);
// An angle difference brought into -pi..pi.
float Gesture_WrapAngle(float difference);

// Pinch and rotate detection over every pair of live touches.
void Gesture_DetectPinches(int64_t now);
void Gesture_DetectRotations(int64_t now);

// One frame of recognition after the handler check: tracks, updates,
// delivery, removal of finished gestures, new presses, two-touch detection.
// Events stay queued (and their maps alive) until the next frame.
void Gesture_RunFrame(int64_t now);
