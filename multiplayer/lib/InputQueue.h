#pragma once
// One player's inputs by frame: the input delay, padding of gaps, the
// confirmed-or-predicted answer for a frame and the first frame whose
// prediction turned out wrong. Generation-aware: inputs of an older
// generation never answer for a newer one.
#include <vector>

#include "multiplayer/lib/GameInput.h"

constexpr int INPUT_QUEUE_LENGTH = 128;

class InputQueue {
public:
    InputQueue() { Init(-1, 4); }
    void Init(int id, int input_size);
    void SetStartFrame(int frame);
    void SetFrameGeneration(int generation, int frame);
    int LastAddedFrame() const;
    int FirstIncorrectFrame() const { return _first_incorrect_frame; }
    int StartFrame() const { return _start_frame; }
    int Delay() const { return _frame_delay; }
    void SetDelay(int delay);
    void SmoothDelay(int target);
    void ClearPrediction(int frame);
    void DiscardStaleFrames(int start_frame, int generation);
    bool ReadConfirmed(int frame, GameInput* out) const;
    // True for a confirmed input, false for a prediction (or a frame before
    // the start frame, which leaves out alone).
    bool ReadFrame(int generation, int frame, GameInput* out);
    std::vector<GameInput> Push(GameInput input);
    void Dump() const;

private:
    void AddDelayedInput(const GameInput& input, int frame_number);
    static int Slot(int frame) { return frame % INPUT_QUEUE_LENGTH; }

    int _id = -1;
    bool _first_frame = true;
    int _start_frame = -1;
    int _last_user_added_frame = -1;
    int _last_user_added_generation = -1;
    int _last_added_frame = -1;
    int _last_added_frame_generation = -1;
    int _first_incorrect_frame = GameInput::NullFrame;
    int _last_frame_requested = -1;
    int _frame_delay = 0;
    GameInput _inputs[INPUT_QUEUE_LENGTH];
    GameInput _prediction;
};
