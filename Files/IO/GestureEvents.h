#pragma once
// Gesture events between the recognisers and the instances: the queue of
// this frame's events with their data maps, the room and GUI positions the
// maps hold, and (implemented beside the instances) finding the instances
// under a point and delivering the queue.
#include <cstdint>
#include <vector>

struct GestureEventRecord {
    int32_t sub;
    int32_t map;                   // ds map, the event's `event_data`
    std::vector<int32_t> targets;  // instance ids as they stood when queued
};

void Gesture_QueueEvent(int32_t sub, int32_t map, const std::vector<int32_t>& targets);
const std::vector<GestureEventRecord>& Gesture_QueuedEvents();
// Forgets the queued events and destroys their maps.
void Gesture_DropQueuedEvents();

// The room position of a window point, through `view` when it has one to
// map through (whole numbers either way).
void Gesture_WindowToRoom(int32_t view, float wx, float wy, double* roomX, double* roomY);

// Appends to `list` the instances whose object handles gesture sub-event
// `sub` and that contain the window point. Fresh: the list is emptied
// first; otherwise ids the list already held are not added again.
void Gesture_CollectTargets(std::vector<int32_t>& list, int32_t sub, float wx, float wy, bool fresh);
// Runs the queued events in order: on their targets, then on every global
// listener, each with `event_data` naming the event's map.
void Gesture_DeliverQueued();
// Whether any object handles a gesture event; counted once and kept.
bool Gesture_AnyHandler();
// The next game counts its handlers afresh.
void Gesture_ForgetHandlerCount();
