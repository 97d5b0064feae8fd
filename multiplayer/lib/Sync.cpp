// The rollback core and the frame-advantage window.
#include "multiplayer/lib/Sync.h"

#include <cmath>
#include <cstring>

#include "multiplayer/lib/RollbackLog.h"

// Runs the predict, check and rerun cycle of a session. Inputs go into one queue per player,
// stamped with a frame and a generation, and AdvanceFrame raises the frame count and saves the
// state that the new frame starts from. CheckForRollback looks for the earliest wrongly predicted
// frame, and Resimulate loads its saved state and has the listener run the frames again. Init has
// to come first, since it sets the listener and builds the queues. Apart from this cycle,
// AdvantageWindow averages frame advantages into a recommended wait.
uint32_t Rollback_Checksum(const uint8_t* data, int32_t size) {
    int32_t sum1 = 0xFFFF, sum2 = 0xFFFF;
    int32_t words = size / 2;
    const uint8_t* p = data;
    while (words > 0) {
        int32_t block = words > 360 ? 360 : words;
        words -= block;
        for (int32_t i = 0; i < block; ++i, p += 2) {
            int16_t w = static_cast<int16_t>(p[0] | (p[1] << 8));
            sum1 += w;
            sum2 += sum1;
        }
        sum1 = (sum1 & 0xFFFF) + (sum1 >> 16);
        sum2 = (sum2 & 0xFFFF) + (sum2 >> 16);
    }
    // An odd size leaves one byte that the word loop has not read; it is added unsigned, unlike
    // the signed words before it.
    if (size % 2 != 0) {
        sum1 += data[size - 1];
        sum2 += sum1;
    }
    sum1 = (sum1 & 0xFFFF) + (sum1 >> 16);
    uint32_t s2 = static_cast<uint32_t>(sum2);
    // Adding s2 to itself shifted up folds its two halves together in the upper 16 bits:
    // 0x00012345 gives 0x2345 + 0x0001 = 0x2346 there.
    return (((s2 << 16) + s2) & 0xFFFF0000u) | (static_cast<uint32_t>(sum1) & 0xFFFFFFFFu);
}

// Buffers go back through the listener, so it has to outlive this object. If Init never ran, the
// listener is null and no slot holds a buffer.
Sync::~Sync() {
    for (SavedStateSlot& slot : _saved) FreeSlot(slot);
}

// Clearing the pointers keeps a later call from freeing the same buffer twice. For an empty slot
// FreeBuffer is called with null. The frame number and checksum stay as they were.
void Sync::FreeSlot(SavedStateSlot& slot) {
    if (_listener != nullptr) {
        _listener->FreeBuffer(slot.state);
        _listener->FreeBuffer(slot.aux);
    }
    slot.state = nullptr;
    slot.aux = nullptr;
    slot.state_size = slot.aux_size = 0;
}

void Sync::Init(const Config& config) {
    _config = config;
    _listener = config.listener;
    _framecount = 0;
    _in_rollback = false;
    _rollback_frames = 0;
    _barrier_rejects = 0;
    _max_prediction_frames = config.num_prediction_frames;
    _queues.assign(static_cast<size_t>(config.num_players), InputQueue());
    for (int i = 0; i < config.num_players; ++i) _queues[i].Init(i, config.input_size);
}

int32_t Sync::MinimumAddedFrame(const std::vector<bool>& player_is_active) const {
    ROLLBACK_ASSERT(player_is_active.size() == (size_t)_config.num_players);
    // -1 is also a queue's answer before its first input, so whether any
    // active queue was seen is kept apart from the minimum: a peer that has
    // sent nothing yet holds the barrier instead of being skipped.
    int32_t result = -1;
    bool any = false;
    for (int i = 0; i < _config.num_players; ++i) {
        if (!player_is_active[i]) continue;
        int32_t v = _queues[i].LastAddedFrame();
        Rollback_Log("considering last confirmed frame %d reported by queue %d.\n", v, i);
        result = !any ? v : (v < result ? v : result);
        any = true;
    }
    return result;
}

int32_t Sync::PushLocalInput(int queue, GameInput input, const std::vector<bool>& active,
                             std::vector<GameInput>* stored) {
    std::vector<bool> player_is_active = active;
    int32_t m = MinimumAddedFrame(player_is_active);
    if (stored != nullptr) stored->clear();
    // With a limit of 8, frame 10 is refused while the slowest active queue stands at 2 (10 - 2 =
    // 8) and accepted once it reaches 3. The first condition lets frames 0 to 7 through even when
    // a peer has sent nothing and m is -1.
    if (_framecount >= _max_prediction_frames && _framecount - m >= _max_prediction_frames) {
        ++_barrier_rejects;
        Rollback_Log("Rejecting input from emulator: reached prediction barrier.\n");
        return kPredictionBarrier;
    }
    // AdvanceFrame saves only the frames it steps to, so the state of frame 0 has to be saved here
    // or a rollback to 0 would have nothing to load.
    if (_framecount == 0) SaveFrame();
    Rollback_Log("Sending undelayed local frame (%d, %d) to queue %d.\n", _generation, _framecount, queue);
    input.generation = _generation;
    input.frame = _framecount;
    std::vector<GameInput> list = _queues[queue].Push(input);
    if (stored != nullptr) *stored = std::move(list);
    return kOk;
}

void Sync::PushRemoteInput(int queue, GameInput input) {
    if (input.generation < _generation) {
        Rollback_Log("Dropping received input from old generation frame (%d, %d).\n", input.generation, input.frame);
        return;
    }
    _queues[queue].Push(input);
}

int32_t Sync::ReadFrameInputs(uint8_t* dest, int32_t size) {
    ROLLBACK_ASSERT(size >= _config.num_players * _config.input_size);
    memset(dest, 0, static_cast<size_t>(size));
    int32_t flags = 0;
    for (int i = 0; i < _config.num_players; ++i) {
        // A leaver's own last frame still counts: with last_frame 50, frame 50 is read from the
        // queue and frame 51 is flagged. Flagged players keep the zeros written above.
        bool gone = _connect_status != nullptr && _connect_status[i].disconnected &&
                    _framecount > _connect_status[i].last_frame;
        if (gone || _framecount < _queues[i].StartFrame()) {
            flags |= 1 << i;
            continue;
        }
        GameInput input;
        _queues[i].ReadFrame(_generation, _framecount, &input);
        memcpy(dest + i * _config.input_size, input.bits, static_cast<size_t>(_config.input_size));
    }
    return flags;
}

// Unlike ReadFrameInputs this asks the queue for confirmed input only; where the queue has none,
// the record stays zero and no flag is set.
int32_t Sync::ReadConfirmedInputs(uint8_t* dest, int32_t size, int32_t frame) {
    ROLLBACK_ASSERT(size >= _config.num_players * _config.input_size);
    memset(dest, 0, static_cast<size_t>(size));
    int32_t flags = 0;
    for (int i = 0; i < _config.num_players; ++i) {
        if (_connect_status != nullptr && _connect_status[i].disconnected && frame > _connect_status[i].last_frame) {
            flags |= 1 << i;
            continue;
        }
        GameInput input;
        if (_queues[i].ReadConfirmed(frame, &input))
            memcpy(dest + i * _config.input_size, input.bits, static_cast<size_t>(_config.input_size));
    }
    return flags;
}

void Sync::SaveFrame() {
    // The ring reuses slots by remainder: frame 25 lands in slot 3 and replaces frame 3, so a
    // state can be reloaded only until the frame 22 later is saved.
    SavedStateSlot& slot = _saved[_framecount % kSavedStateRing];
    FreeSlot(slot);
    slot.frame = _framecount;
    slot.generation = _generation;
    _listener->SaveState(&slot.state, &slot.state_size, &slot.aux, &slot.aux_size);
    slot.checksum = Rollback_Checksum(slot.state, slot.state_size);
    Rollback_Log("=== Saved frame info %d (size: %d  checksum: %08x).\n", slot.frame, slot.state_size, slot.checksum);
    _last_saved_frame = _framecount;
}

void Sync::AdvanceFrame() {
    ++_framecount;
    SaveFrame();
}

Sync::SavedStateSlot* Sync::SavedFrameFor(int32_t frame) {
    SavedStateSlot* state = &_saved[frame % kSavedStateRing];
    ROLLBACK_ASSERT(state->frame == frame);
    return state;
}

// Sets the frame count back as well, so the next frame run is `frame` itself. The last saved frame
// steps back too, because the later slots still hold states from the abandoned run.
void Sync::LoadSavedFrame(int32_t frame) {
    SavedStateSlot* state = SavedFrameFor(frame);
    Rollback_Log("=== Loading frame info %d (size: %d  checksum: %08x).\n", frame, state->state_size, state->checksum);
    ROLLBACK_ASSERT(state->state && state->state_size);
    _listener->LoadState(state->state, state->state_size, state->aux, state->aux_size);
    _framecount = frame;
    _last_saved_frame = frame;
}

void Sync::CheckForRollback() {
    int32_t first = GameInput::NullFrame;
    for (int i = 0; i < _config.num_players; ++i) {
        int32_t incorrect = _queues[i].FirstIncorrectFrame();
        Rollback_Log("considering incorrect frame %d reported by queue %d.\n", incorrect, i);
        if (incorrect != GameInput::NullFrame && (first == GameInput::NullFrame || incorrect < first)) first = incorrect;
    }
    if (first != GameInput::NullFrame) {
        Rollback_Log("rerunning frame. first_incorrect: %d, _rerun_frame: %d.\n", first, _rerun_frame);
        // The earlier of the two frames wins, since a rerun from there covers the other: 40 with
        // first at 42 gives 40, and 45 with first at 42 gives 42.
        int32_t target = _rerun_frame != -1 && _rerun_frame <= first ? _rerun_frame : first;
        // Cleared before the rerun, so that a frame SyncOnFrame marks during it is kept for the
        // next check.
        _rerun_frame = -1;
        Resimulate(target);
    } else if (_rerun_frame != -1) {
        Rollback_Log("rerunning frame. first_incorrect: %d, _rerun_frame: %d.\n", -1, _rerun_frame);
        int32_t target = _rerun_frame;
        _rerun_frame = -1;
        Resimulate(target);
    } else {
        Rollback_Log("prediction ok.  proceeding.\n");
    }
}

// From frame 12 back to 9 this runs 9, 10 and 11 and stands at 12 again. Each RunFrame call is
// expected to end in AdvanceFrame. With seek_to equal to the current frame, only the state is
// loaded.
void Sync::Resimulate(int32_t seek_to) {
    int32_t framecount = _framecount;
    int32_t count = _framecount - seek_to;
    Rollback_Log("Reset from: %d, to: %d. Now catching up one frame at the time!\n", _framecount, seek_to);
    _rollback_frames += count;
    _in_rollback = true;
    LoadSavedFrame(seek_to);
    ROLLBACK_ASSERT(_framecount == seek_to);
    for (InputQueue& queue : _queues) queue.ClearPrediction(seek_to);
    _reset_on_frame = -1;
    for (int32_t i = 0; i < count; ++i) {
        _listener->RunFrame();
        // An applied SyncOnFrame during the rerun began a new generation, so the old count no
        // longer holds and the loop stops after that frame.
        if (_reset_on_frame != -1) {
            ROLLBACK_ASSERT(_reset_on_frame == _framecount - 1);
            break;
        }
    }
    ROLLBACK_ASSERT(_framecount <= framecount);
    _in_rollback = false;
    Rollback_Log("---\n");
}

bool Sync::SyncOnFrame(bool apply, const std::vector<bool>& active) {
    int32_t m = MinimumAddedFrame(active);
    Rollback_Log("SyncOnFrame _framecount: %d, min_confirmed_frame: %d.\n", _framecount, m);
    if (m < _framecount) {
        // Only the first frame that failed to sync is remembered; a rerun from there also covers
        // the later ones.
        if (_rerun_frame == -1) _rerun_frame = _framecount;
        return false;
    }
    Rollback_Log("SyncOnFrame sync succeeded!.\n");
    if (!apply) return true;
    _reset_on_frame = _framecount;
    _confirmed_frame = _framecount;
    // A generation is numbered by its first frame: syncing on frame 299 starts generation 300.
    _generation = _framecount + 1;
    for (InputQueue& queue : _queues) {
        queue.DiscardStaleFrames(_generation, _generation);
        queue.ClearPrediction(_framecount);
    }
    return true;
}

// The bytes are copied into a buffer from the listener, so the caller keeps its own. The auxiliary
// data is dropped, and a later load passes null and size 0 for it.
void Sync::StoreReceivedState(int32_t generation, int32_t frame, const uint8_t* bytes, int32_t size) {
    SavedStateSlot& slot = _saved[frame % kSavedStateRing];
    _listener->FreeBuffer(slot.state);
    slot.state = _listener->AllocBuffer(size);
    if (size > 0) memcpy(slot.state, bytes, static_cast<size_t>(size));
    slot.state_size = size;
    _listener->FreeBuffer(slot.aux);
    slot.aux = nullptr;
    slot.aux_size = 0;
    slot.frame = frame;
    slot.generation = generation;
    slot.checksum = Rollback_Checksum(slot.state, size);
}

bool Sync::SavedChecksum(int32_t frame, uint32_t* out) const {
    if (frame < 0) return false;
    const SavedStateSlot& slot = _saved[frame % kSavedStateRing];
    // The slot may already hold a frame 22 or more later, so the number is compared before the
    // checksum is handed out.
    if (slot.frame != frame) return false;
    *out = slot.checksum;
    return true;
}

void AdvantageWindow::Record(const GameInput& input, int32_t advantage) {
    int32_t frame = input.frame < 0 ? 0 : input.frame;
    _last_inputs[frame % 10] = input;
    _advantages[frame % 40] = advantage;
}

// The sum is divided by 40 even before 40 values are in, and the empty places count as 0: ten
// values of 12 average to 3. An average below 3 asks for no wait, and 9 is the most that is asked
// for.
int32_t AdvantageWindow::RecommendWait(bool requireIdleInput) const {
    int32_t sum = 0;
    for (int32_t a : _advantages) sum += a;
    int32_t a = static_cast<int32_t>(std::lround(static_cast<float>(sum) / 40.0f));
    if (a < 3) return 0;
    if (requireIdleInput) {
        // All ten remembered inputs must hold the same bits, so that the wait falls while the
        // player is changing nothing.
        for (int i = 1; i < 10; ++i) {
            if (memcmp(_last_inputs[i].bits, _last_inputs[0].bits, sizeof _last_inputs[0].bits) != 0) {
                Rollback_Log("iteration %d:  rejecting due to input stuff at position %d...!!!\n", a, i);
                return 0;
            }
        }
    }
    return a < 9 ? a : 9;
}
