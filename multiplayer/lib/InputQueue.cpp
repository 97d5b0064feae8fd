// The input queue: delay, padding, prediction and its correction.
#include "multiplayer/lib/InputQueue.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "multiplayer/lib/RollbackLog.h"

namespace {

// A negative delay becomes 5, zero becomes 1 and anything above 20 becomes 20, so -1 gives 5 and
// 25 gives 20. After Init the delay is 0 until one of the two setters first changes it.
int ClampDelay(int d) {
    if (d < 0) return 5;
    if (d == 0) return 1;
    return d > 20 ? 20 : d;
}

}  // namespace

void InputQueue::Init(int id, int input_size) {
    _id = id;
    _first_frame = true;
    _start_frame = -1;
    _last_user_added_frame = -1;
    _last_user_added_generation = -1;
    _last_added_frame = -1;
    _last_added_frame_generation = -1;
    _first_incorrect_frame = GameInput::NullFrame;
    _last_frame_requested = -1;
    _frame_delay = 0;
    _prediction.Init(nullptr, input_size);
    for (GameInput& slot : _inputs) slot.Init(nullptr, input_size);
}

// Must run before any input is stored. The given frame then counts as already added: after
// SetStartFrame(99), ReadFrame refuses frames below 100. The frame must not be negative, because %
// keeps the sign and Slot would index before the array.
void InputQueue::SetStartFrame(int frame) {
    ROLLBACK_ASSERT(_first_frame);
    _last_user_added_frame = frame;
    _last_added_frame = frame;
    // Push asserts that the slot before its target holds the preceding frame, and this stamp lets
    // the first real input pass.
    _inputs[Slot(frame)].frame = frame;
    _start_frame = frame + 1;
}

// Retags the newest frame and ignores a call for any other. After SetStartFrame(99),
// SetFrameGeneration(7, 99) makes a Push of generation 7 continue at frame 100 instead of counting
// as a new generation.
void InputQueue::SetFrameGeneration(int generation, int frame) {
    if (frame != _last_added_frame) return;
    _last_user_added_generation = generation;
    _last_added_frame_generation = generation;
    _inputs[Slot(frame)].generation = generation;
}

int InputQueue::LastAddedFrame() const {
    Rollback_Log("returning last confirmed frame %d.\n", _last_added_frame);
    return _last_added_frame;
}

// The change takes effect at the next Push: a longer delay opens a gap that is padded, a shorter
// one drops inputs until their target catches up with the stored frames.
void InputQueue::SetDelay(int delay) {
    if (delay == _frame_delay) return;
    _frame_delay = ClampDelay(delay);
    Rollback_Log("frame delay set to %d.\n", _frame_delay);
}

// Moves at most 5 frames per call and ignores steps smaller than 3. From 4 towards 12 it goes to
// 9, then to 12; from 4 towards 6 it stays at 4.
void InputQueue::SmoothDelay(int target) {
    int c = _frame_delay;
    if (target == c) return;
    int n = target < c ? std::max(target, c - 5) : std::min(target, c + 5);
    if (std::abs(n - c) < 3) return;
    _frame_delay = ClampDelay(n);
    Rollback_Log("frame delay set to %d.\n", _frame_delay);
}

// ReadFrame asserts that no error is pending, so a marked misprediction has to be cleared here
// before the next read. The frame must not lie after the first wrong one, or the replay would
// start past the error.
void InputQueue::ClearPrediction(int frame) {
    ROLLBACK_ASSERT(_first_incorrect_frame == GameInput::NullFrame || frame <= _first_incorrect_frame);
    Rollback_Log("resetting all prediction errors back to frame %d.\n", frame);
    if (_prediction.frame == GameInput::NullFrame || _prediction.frame >= frame) {
        _prediction.frame = GameInput::NullFrame;
        _first_incorrect_frame = GameInput::NullFrame;
        _last_frame_requested = -1;
    }
}

void InputQueue::DiscardStaleFrames(int start_frame, int generation) {
    Rollback_Log("Discard frame in queue %d, start_frame: %d, current_generation: %d.\n", _id, start_frame,
                 generation);
    for (int f = start_frame; f < start_frame + INPUT_QUEUE_LENGTH; ++f) {
        GameInput& slot = _inputs[Slot(f)];
        // With start_frame 200 and a delay of 3, the slots of 200 to 202 are restamped for the
        // given generation and discarding begins at 203.
        if (f < start_frame + _frame_delay) {
            Rollback_Log("Reset input before frame_delay offset in queue: %d, %d.\n", _id, f);
            slot.frame = f;
            slot.generation = generation;
            slot.Erase();
            continue;
        }
        // A slot that holds another frame, or already belongs to this generation, ends the run of
        // stale inputs.
        if (slot.frame != f || slot.generation == generation) break;
        char text[512] = "";
        slot.Describe(text, sizeof text, true);
        Rollback_Log("Discarding input in queue: %d, %s.\n", _id, text);
        slot.Erase();
        slot.frame = GameInput::NullFrame;
    }
}

bool InputQueue::ReadConfirmed(int frame, GameInput* out) const {
    int requested_frame = frame;
    ROLLBACK_ASSERT(_first_incorrect_frame == GameInput::NullFrame || requested_frame < _first_incorrect_frame);
    const GameInput& slot = _inputs[Slot(frame)];
    // Frames 2 and 130 share slot 2, so the stored frame number decides. On a mismatch out stays
    // untouched; the generation is not compared here.
    if (slot.frame != frame) return false;
    *out = slot;
    return true;
}

bool InputQueue::ReadFrame(int generation, int frame, GameInput* out) {
    Rollback_Log("requesting input frame (%d, %d).\n", generation, frame);
    if (frame < _start_frame) return false;
    ROLLBACK_ASSERT(_first_incorrect_frame == GameInput::NullFrame);
    // AddDelayedInput leaves prediction mode only once its checks have reached this frame.
    _last_frame_requested = frame;
    // While a prediction is active the slots are not consulted. With 10 as the last input, reading
    // 11 and then 12 returns frame 10's input twice, and _prediction.frame stays at 11, the first
    // frame to be checked.
    if (_prediction.frame == GameInput::NullFrame) {
        const GameInput& slot = _inputs[Slot(frame)];
        if (slot.frame == frame && slot.generation == generation) {
            *out = slot;
            Rollback_Log("returning confirmed frame number (%d, %d).\n", slot.generation, slot.frame);
            return true;
        }
        if (_last_added_frame_generation == generation && _last_added_frame >= 0) {
            int index = Slot(_last_added_frame);
            _prediction = _inputs[index];
            Rollback_Log(
                "basing new prediction frame from previously added frame (index: %d, frame: (%d, %d)).\n", index,
                _prediction.generation, _prediction.frame);
        } else {
            _prediction.Erase();
            _prediction.generation = generation;
            Rollback_Log("basing new prediction frame from nothing, since we have no frames yet for generation: %d.\n",
                         generation);
        }
        _prediction.frame = frame;
    }
    ROLLBACK_ASSERT(_prediction.frame >= 0);
    *out = _prediction;
    out->frame = frame;
    Rollback_Log("returning prediction frame number %d (%d, %d).\n", frame, _prediction.generation,
                 _prediction.frame);
    return false;
}

// Stores the input at its frame plus the delay and returns every slot written, padding included.
// With generation 0 and delay 3, frame 0 stores 0 to 3 and frame 1 stores only 4. If the delay
// then falls to 1, frame 2 targets 3 while 5 is expected, so it is dropped and the result is
// empty.
std::vector<GameInput> InputQueue::Push(GameInput input) {
    std::vector<GameInput> stored;
    Rollback_Log("adding input frame number (%d, %d) to queue.\n", input.generation, input.frame);
    // A frame may be repeated or rewound but not skipped. The record below is updated even when
    // the input is dropped, so the following frame still passes.
    ROLLBACK_ASSERT(input.frame <= _last_user_added_frame + 1);
    _last_user_added_frame = input.frame;
    _last_user_added_generation = input.generation;

    Rollback_Log("Prepare queue for frame (%d, %d).\n", input.generation, input.frame);
    bool new_generation = input.generation != _last_added_frame_generation;
    // A new generation starts filling at the frame equal to its own number.
    int next = new_generation ? input.generation : _last_added_frame + 1;
    int target = input.frame + _frame_delay;
    if (next > target) {
        Rollback_Log("Dropping input frame %d (expected next frame to be %d).\n", target, next);
        return stored;
    }
    while (next < target) {
        Rollback_Log("Adding padding frame (%d, %d), is_new_generation: %d.\n", input.generation, next,
                     new_generation ? 1 : 0);
        GameInput padding;
        // Only the first padding frame of a new generation starts from a fresh input, which keeps
        // the older generation's input out; the rest repeat the slot before them.
        if (new_generation) {
            padding.Init(nullptr, input.size);
            padding.generation = input.generation;
        } else {
            padding = _inputs[Slot(next > 0 ? next - 1 : 0)];
        }
        padding.frame = next;
        AddDelayedInput(padding, next);
        stored.push_back(_inputs[Slot(next)]);
        new_generation = false;
        ++next;
    }
    int frame = target;
    // Adding the length minus 1 reaches the previous slot without a negative operand: frame 0
    // gives slot 127, and so does frame 128.
    int last_index = Slot(frame + INPUT_QUEUE_LENGTH - 1);
    ROLLBACK_ASSERT(frame == 0 || frame == _inputs[last_index].frame + 1);
    input.frame = target;
    AddDelayedInput(input, target);
    stored.push_back(_inputs[Slot(target)]);
    return stored;
}

void InputQueue::AddDelayedInput(const GameInput& input, int frame_number) {
    Rollback_Log("adding delayed input frame number (%d, %d) to queue.\n", input.generation, frame_number);
    ROLLBACK_ASSERT(input.size == _prediction.size);
    // Within one generation frames must be consecutive; a new generation may restart elsewhere.
    ROLLBACK_ASSERT(input.generation != _last_added_frame_generation || frame_number == _last_added_frame + 1);
    int index_last_frame = Slot(frame_number + INPUT_QUEUE_LENGTH - 1);
    ROLLBACK_ASSERT(frame_number == 0 || _inputs[index_last_frame].generation != input.generation ||
                    _inputs[index_last_frame].frame == frame_number - 1);
    GameInput& slot = _inputs[Slot(frame_number)];
    slot = input;
    slot.frame = frame_number;
    _first_frame = false;
    _last_added_frame = frame_number;
    _last_added_frame_generation = input.generation;

    // An input of another generation says nothing about the current prediction.
    if (_prediction.generation != input.generation || _prediction.frame == GameInput::NullFrame) return;
    ROLLBACK_ASSERT(frame_number <= _prediction.frame);
    // Only the earliest mismatch is kept, since that is where a replay has to begin.
    if (_first_incorrect_frame == GameInput::NullFrame && !_prediction.Equals(input, true)) {
        Rollback_Log("frame %d does not match prediction.  marking error.\n", frame_number);
        _first_incorrect_frame = frame_number;
    }
    // If 11 and 12 were predicted, a matching 11 moves the check on to 12, and a matching 12 ends
    // prediction. After a mismatch the mode lasts until ClearPrediction.
    if (_prediction.frame == _last_frame_requested && _first_incorrect_frame == GameInput::NullFrame) {
        Rollback_Log("prediction is correct!  dumping out of prediction mode.\n");
        _prediction.frame = GameInput::NullFrame;
    } else if (_prediction.frame == frame_number) {
        _prediction.frame = frame_number + 1;
    }
}

void InputQueue::Dump() const {
    Rollback_Log("------------------\n");
    Rollback_Log("InputQueue content id: %d.\n", _id);
    for (int i = 0; i < INPUT_QUEUE_LENGTH; ++i) {
        char text[600] = "";
        _inputs[i].Describe(text, sizeof text, true);
        const GameInput& in = _inputs[i];
        // The test for frame >= 0 keeps an empty slot from matching a marker that is still -1.
        // strncat adds its terminator beyond the given count, hence the extra 1.
        if (in.frame >= 0 && in.frame == _last_added_frame) strncat(text, " +", sizeof text - strlen(text) - 1);
        if (in.frame >= 0 && in.frame == _last_user_added_frame) strncat(text, " u", sizeof text - strlen(text) - 1);
        if (in.frame >= 0 && in.frame == _first_incorrect_frame) strncat(text, " x", sizeof text - strlen(text) - 1);
        if (in.frame >= 0 && in.frame == _last_frame_requested) strncat(text, " ->", sizeof text - strlen(text) - 1);
        Rollback_Log("%3d: %s\n", i, text);
    }
    char text[600] = "";
    _prediction.Describe(text, sizeof text, true);
    Rollback_Log("prediction: %s\n", text);
    Rollback_Log("------------------\n");
}
