/*
 * Runs the client's side of the relay link as a polled state machine: a round of pings gives an
 * average, the room request carries it, and the relay's answer ends the wait. Reliable records
 * wait in a map by message id, and ResendDue repeats them until an acknowledgement erases them.
 * Incoming records go to HandleControl first and, if it declines, to HandleMessage, which
 * acknowledges them and turns them into events for PopEvent. Poll has to be called steadily, since
 * pings, repeats and delayed receives depend on it.
 */
#include "multiplayer/lib/net/UdpRelayProtocol.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kRelayPingIntervalMs = 1000;
constexpr uint32_t kRelayPongTimeoutMs = 2000;
constexpr uint32_t kRelayChatSpacingMs = 100;
constexpr int kRelayPingsPerRound = 3;

const char* UdpRelayProtocol_EventName(int type) {
    static const char* const names[] = {"kConnected", "kConnectionRejected", "kGameFull", "kStartGame", "kEndGame",
                                        "kNotSupportedProtocolVersion", "kChatMsg", "kPlayerPrefs", "kHighLatency",
                                        "kDropPlayer", "kJoinPlayer", "kStateRequest", "kGameState"};
    return type >= 0 && type <= 12 ? names[type] : "unknown event";
}

// Accepts a source that fills its array without a terminator: the copy ends at the first zero
// byte, at srcSize or at destSize - 1, whichever comes first. destSize must be at least 1, as 0
// would wrap that bound.
void UdpRelayProtocol_CopyText(char* dest, size_t destSize, const char* src, size_t srcSize) {
    size_t n = strnlen(src, srcSize);
    if (n > destSize - 1) n = destSize - 1;
    memcpy(dest, src, n);
    dest[n] = 0;
}

}  // namespace

// Sends nothing; the first Poll opens the ping round. The transport is held by plain pointer and
// not freed here, so it must outlive its use by this object.
UdpRelayProtocol::UdpRelayProtocol(Udp* udp, uint32_t routingWord, uint32_t relayIp, uint16_t relayPort,
                                   uint64_t sessionKey, bool usePlayerPrefs)
    : _udp(udp), _routing_word(routingWord), _session_key(sessionKey), _use_player_prefs(usePlayerPrefs) {
    _relay_addr = Udp_Address(relayIp, relayPort);
}

int32_t UdpRelayProtocol::SetUserToken(const char* text) {
    UserToken token = Rollback_CheckUserToken(text != nullptr ? text : "");
    // A refused token leaves the stored one as it was. Poll reads the bytes when it builds the
    // room request, so a token set later does not reach that request.
    if (!token.valid) return 13;
    memcpy(_user_token, token.bytes, 16);
    return 0;
}

// Gives a random delay from two thirds to just under four thirds of the setting: 90 yields 60 to
// 119 ms. Callers check for a positive setting first, since the remainder by zero is undefined.
uint32_t UdpRelayProtocol::LatencyDelay() const {
    return static_cast<uint32_t>((_extra_latency + rand() % _extra_latency) * 2 / 3);
}

std::unique_ptr<UdpRelayMsg> UdpRelayProtocol::NewMsg(uint8_t type) const {
    auto m = std::make_unique<UdpRelayMsg>();
    m->type = type;
    return m;
}

void UdpRelayProtocol::Transmit(const UdpRelayMsg& msg) {
    if (_udp == nullptr) return;
    uint8_t buffer[kRelayDatagramBytes];
    RelayOutBuffer out{buffer, sizeof buffer};
    UdpRelayMsg_Write(msg, out);
    _udp->SendTo(buffer, static_cast<int>(out.position), 0, _relay_addr);
}

// Numbers the message, files it and leaves the sending to ResendDue. Without emulated latency it
// is due at once, though a chat may still wait for its spacing. The same pass also repeats older
// messages that are due.
void UdpRelayProtocol::SendReliable(std::unique_ptr<UdpRelayMsg> msg) {
    RelayMsg_Log("relay-send", *msg);
    uint32_t id = _next_message_id++;
    ROLLBACK_ASSERT(_msg_by_id.find(id) == _msg_by_id.end());
    msg->message_id = id;
    uint32_t due = Rollback_Millis();
    if (_extra_latency > 0) due += LatencyDelay();
    _msg_by_id[id] = {due, std::move(msg)};
    Rollback_Log("Added msg: %u to _msg_by_id. size: %u.\n", id, static_cast<unsigned>(_msg_by_id.size()));
    ResendDue();
}

void UdpRelayProtocol::SendUnreliable(std::unique_ptr<UdpRelayMsg> msg, const char* prefix) {
    if (msg->type == UdpRelayMsg::kMsgAck) RelayMsg_Log("relay-send-msg-ack", *msg);
    RelayMsg_Log(prefix, *msg);
    Transmit(*msg);
    // With emulated latency a copy also takes the delayed reliable path; the
    // immediate copy is kept, as the unreliable send always goes out once.
    if (_extra_latency > 0) SendReliable(std::move(msg));
}

// Walks the pending messages in id order. A send does not move due, so apart from spaced chat an
// unacknowledged message goes out again on every pass.
void UdpRelayProtocol::ResendDue() {
    uint32_t now = Rollback_Millis();
    for (auto it = _msg_by_id.begin(); it != _msg_by_id.end();) {
        // The signed difference keeps the order across the wrap of the 32-bit clock: due 5 with
        // now 4294967291 gives 10, so the message still waits.
        if (static_cast<int32_t>(it->second.due - now) > 0) {
            ++it;
            continue;
        }
        const UdpRelayMsg& msg = *it->second.msg;
        if (msg.type == UdpRelayMsg::kChatMsg) {
            // One chat at most goes out per 100 ms, repeats included; the lowest id that is due
            // takes the turn and the others stay pending. _chat_sent lets the first one through,
            // while _last_chat_time holds no real time yet.
            if (_chat_sent && now - _last_chat_time < kRelayChatSpacingMs) {
                ++it;
                continue;
            }
            _chat_sent = true;
            _last_chat_time = now;
        }
        Transmit(msg);
        if (msg.type == UdpRelayMsg::kPing || msg.type == UdpRelayMsg::kPong || msg.type == UdpRelayMsg::kMsgAck)
            it = _msg_by_id.erase(it);
        else
            ++it;
    }
}

void UdpRelayProtocol::SendChat(const char* text, uint32_t dest) {
    auto m = NewMsg(UdpRelayMsg::kChatMsg);
    m->u.chat.src = 0xFFFFFFFFu;
    m->u.chat.dest = dest;
    m->u.chat.sequence = _send_streams[UdpRelayMsg::kChatMsg]++;
    // At most 128 characters; a full array carries no terminator.
    if (text != nullptr) memcpy(m->u.chat.content, text, strnlen(text, sizeof m->u.chat.content));
    SendReliable(std::move(m));
}

void UdpRelayProtocol::SendPlayerPrefs(const uint8_t* data, uint32_t length) {
    auto m = NewMsg(UdpRelayMsg::kPlayerPrefs);
    m->u.player_prefs.player = 0xFFFFFFFFu;
    m->u.player_prefs.sequence = _send_streams[UdpRelayMsg::kPlayerPrefs]++;
    m->u.player_prefs.length = length;
    memcpy(m->u.player_prefs.data, data, std::min<uint32_t>(length, kRelayPrefsMaxBytes));
    SendReliable(std::move(m));
}

void UdpRelayProtocol::SendStartGameRequest(uint32_t peers) {
    auto m = NewMsg(UdpRelayMsg::kStartGameRequest);
    m->u.start_game_request.peers = peers;
    // Start requests draw from the preferences counter, so both kinds share one numbering: if
    // preferences went out as 0, the start request after them is 1.
    m->u.start_game_request.sequence = _send_streams[UdpRelayMsg::kPlayerPrefs]++;
    SendReliable(std::move(m));
}

void UdpRelayProtocol::SendChecksumReport(uint32_t frame, uint32_t checksum) {
    auto m = NewMsg(UdpRelayMsg::kChecksumReport);
    m->u.checksum_report = {frame, checksum};
    SendReliable(std::move(m));
}

void UdpRelayProtocol::SendPlayerDropped(uint32_t player) {
    auto m = NewMsg(UdpRelayMsg::kPlayerDropped);
    m->u.player_dropped.player = player;
    SendReliable(std::move(m));
}

// Sent without being filed, so a lost report is not repeated; only under emulated latency does a
// copy join the pending map.
void UdpRelayProtocol::SendFrameReport(uint32_t frame) {
    auto m = NewMsg(UdpRelayMsg::kFrameReport);
    m->u.frame_report.frame = frame;
    SendUnreliable(std::move(m), "relay-send-unreliable-msg");
}

bool UdpRelayProtocol::SendStateSlices(uint32_t frame, uint32_t generation, const uint8_t* data, uint32_t length,
                                       bool isCompressed) {
    // Rounds up: 2500 bytes give (2500 + 999) / 1000 = 3 slices, at offsets 0, 1000 and 2000, the
    // last one 500 bytes long.
    uint32_t count = (length + kMaxGameStateSliceSize - 1) / kMaxGameStateSliceSize;
    // The count has to fit the one-byte slice_count below. Testing it before the loop means that a
    // refused state leaves no slices behind in the map.
    if (length == 0 || count >= static_cast<uint32_t>(kMaxSlices)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        auto m = NewMsg(UdpRelayMsg::kStateResponse);
        auto& s = m->u.state_response;
        uint32_t offset = i * kMaxGameStateSliceSize;
        s.is_compressed = isCompressed ? 1 : 0;
        s.slice_count = static_cast<uint8_t>(count);
        s.slice_index = static_cast<uint8_t>(i);
        s.length = std::min<uint32_t>(length - offset, kMaxGameStateSliceSize);
        s.frame = frame;
        s.generation = generation;
        memcpy(s.data, data + offset, s.length);
        // Each slice goes out once here, in index order; a pass over every
        // pending message after each one would send n (n + 1) / 2 datagrams
        // for n slices. Unacknowledged slices go out again at later polls.
        RelayMsg_Log("relay-send", *m);
        uint32_t id = _next_message_id++;
        m->message_id = id;
        uint32_t due = Rollback_Millis();
        if (_extra_latency > 0) {
            due += LatencyDelay();
        } else {
            Transmit(*m);
        }
        _msg_by_id[id] = {due, std::move(m)};
    }
    return true;
}

void UdpRelayProtocol::SendPing() {
    auto m = NewMsg(UdpRelayMsg::kPing);
    uint32_t now = Rollback_Millis();
    m->u.ping.time = now;
    _last_ping_time = now;
    // Only a ping of the opening round is counted and waits for its pong; the periodic pings of
    // kConnectedState leave the state alone.
    if (_state == kPinging) {
        ++_pings_sent;
        _state = kAwaitingPong;
    }
    SendUnreliable(std::move(m), "relay-send-unreliable-msg");
}

bool UdpRelayProtocol::Poll() {
    if (_udp == nullptr) return true;
    uint32_t now = Rollback_Millis();
    while (!_receive_delay.empty()) {
        // Only the front is tested, so messages are handled in arrival order even when a later one
        // drew a shorter delay. Once latency is set back to 0, the whole queue drains in one poll.
        if (_extra_latency > 0 && static_cast<int32_t>(_receive_delay.front().due - now) > 0) break;
        std::unique_ptr<UdpRelayMsg> msg = std::move(_receive_delay.front().msg);
        _receive_delay.pop_front();
        if (!HandleControl(*msg)) HandleMessage(*msg);
    }
    // Runs after the held messages, so an acknowledgement among them removes its message before it
    // would be repeated.
    ResendDue();
    switch (_state) {
    case kStart:
        _pings_sent = _pongs_received = 0;
        // The state must be kPinging before SendPing, which otherwise would neither count the ping
        // nor wait for its pong. The counters restart with each round, while the samples behind
        // the average are kept.
        _state = kPinging;
        SendPing();
        break;
    case kPinging:
        // Each pong leads back here: after pings 1 and 2 another goes out, and after the third the
        // room request does, with the current average.
        if (_pings_sent >= kRelayPingsPerRound) {
            auto m = NewMsg(UdpRelayMsg::kRequestInfo);
            auto& r = m->u.request_info;
            r.relay_routing_word = _routing_word;
            r.relay_session_key = _session_key;
            memcpy(r.user_token, _user_token, 16);
            r.use_player_prefs = _use_player_prefs ? 1 : 0;
            r.average_ping = static_cast<int32_t>(_average_ping);
            SendReliable(std::move(m));
            _state = kAwaitingRoom;
        } else {
            SendPing();
        }
        break;
    case kConnectedState:
        if (now - _last_ping_time > kRelayPingIntervalMs) SendPing();
        break;
    case kAwaitingPong:
        // With no pong for more than 2000 ms the round is abandoned, and the next poll begins
        // again from the first ping.
        if (now - _last_ping_time > kRelayPongTimeoutMs) _state = kStart;
        break;
    case kAwaitingRoom: break;
    }
    return true;
}

void UdpRelayProtocol::OnRelayMsg(const UdpRelayMsg& msg, int len) {
    RelayMsg_Log("relay-recv", msg);
    // The reader leaves a data field it could not read whole at zero; a
    // record that claims such bytes is a damaged one.
    if ((msg.type == UdpRelayMsg::kStateResponse && len < 31 + static_cast<int>(msg.u.state_response.length)) ||
        (msg.type == UdpRelayMsg::kPlayerPrefs && len < 28 + static_cast<int>(msg.u.player_prefs.length))) {
        Rollback_Log("dropping relay message announcing more bytes than it holds (len: %d).\n", len);
        return;
    }
    if (_extra_latency > 0) {
        _receive_delay.push_back({Rollback_Millis() + LatencyDelay(), std::make_unique<UdpRelayMsg>(msg)});
        return;
    }
    if (!HandleControl(msg)) HandleMessage(msg);
}

// Returns true for the records that end here. They skip HandleMessage and so are not acknowledged,
// which keeps acknowledgements from being answered with further acknowledgements.
bool UdpRelayProtocol::HandleControl(const UdpRelayMsg& msg) {
    switch (msg.type) {
    case UdpRelayMsg::kMsgAck: _msg_by_id.erase(msg.u.msg_ack.message_id); return true;
    case UdpRelayMsg::kPong: {
        uint32_t sample = Rollback_Millis() - static_cast<uint32_t>(msg.u.pong.time);
        // The last ten samples form a ring with a running sum: the eleventh replaces slot 0 after
        // the old value is taken off. Unused slots are 0, so the first ten need no special case;
        // 30, 40 and 50 give 120 / 3 = 40.
        uint32_t slot = _ping_count % 10;
        _ping_sum -= _ping_samples[slot];
        _ping_samples[slot] = sample;
        _ping_sum += sample;
        ++_ping_count;
        _average_ping = static_cast<float>(_ping_sum) / static_cast<float>(std::min<uint32_t>(_ping_count, 10));
        if (_state == kAwaitingPong) {
            ++_pongs_received;
            _state = kPinging;
        }
        return true;
    }
    case UdpRelayMsg::kPing: return true;
    default: return false;
    }
}

// Acknowledges before looking at the content, so a repeat, an unhandled type or an answer that
// comes in the wrong state is acknowledged too.
void UdpRelayProtocol::HandleMessage(const UdpRelayMsg& msg) {
    // Without emulated latency the acknowledgement needs no record of its
    // own: it goes out once, from here.
    if (_extra_latency > 0) {
        auto ack = NewMsg(UdpRelayMsg::kMsgAck);
        ack->u.msg_ack.message_id = msg.message_id;
        SendUnreliable(std::move(ack), "relay-send-unreliable-msg");
    } else {
        UdpRelayMsg ack;
        ack.type = UdpRelayMsg::kMsgAck;
        ack.u.msg_ack.message_id = msg.message_id;
        RelayMsg_Log("relay-send-msg-ack", ack);
        RelayMsg_Log("relay-send-unreliable-msg", ack);
        Transmit(ack);
    }

    auto e = std::make_unique<RelayEvent>();
    const auto& u = msg.u;
    switch (msg.type) {
    case UdpRelayMsg::kConnectionRejected:
        // Only the first answer to the room request counts. A rejection also moves to
        // kConnectedState, so that state means the relay has answered, not that a room was joined;
        // the event tells which.
        if (_state != kAwaitingRoom) return;
        _state = kConnectedState;
        switch (u.connection_rejected.reason) {
        case 2:
        case 3:
        case 5: e->type = RelayEvent::kConnectionRejected; break;
        case 4:
            e->type = RelayEvent::kNotSupportedProtocolVersion;
            e->reason = 4;
            UdpRelayProtocol_CopyText(e->text, sizeof e->text, u.connection_rejected.message,
                                      sizeof u.connection_rejected.message);
            break;
        case 6: e->type = RelayEvent::kHighLatency; break;
        default: e->type = RelayEvent::kGameFull; break;
        }
        break;
    case UdpRelayMsg::kResponseInfo:
        if (_state != kAwaitingRoom) return;
        _state = kConnectedState;
        e->type = RelayEvent::kConnected;
        e->connected = {u.response_info.room_size, u.response_info.you, u.response_info.join_frame, u.response_info.mask};
        break;
    case UdpRelayMsg::kStartGame:
        e->type = RelayEvent::kStartGame;
        e->peers = u.start_game.peers;
        e->sequence = u.start_game.sequence;
        break;
    case UdpRelayMsg::kEndGame:
        e->type = RelayEvent::kEndGame;
        UdpRelayProtocol_CopyText(e->text, sizeof e->text, u.end_game.message, sizeof u.end_game.message);
        break;
    case UdpRelayMsg::kChatMsg:
        e->type = RelayEvent::kChatMsg;
        e->src = static_cast<int32_t>(u.chat.src);
        e->dest = static_cast<int32_t>(u.chat.dest);
        e->sequence = u.chat.sequence;
        UdpRelayProtocol_CopyText(e->text, 129, u.chat.content,
                                  sizeof u.chat.content);
        break;
    case UdpRelayMsg::kPlayerPrefs:
        e->type = RelayEvent::kPlayerPrefs;
        e->player = static_cast<int32_t>(u.player_prefs.player);
        e->length = static_cast<int32_t>(std::min<uint32_t>(u.player_prefs.length, kRelayPrefsMaxBytes));
        e->sequence = u.player_prefs.sequence;
        e->data.assign(u.player_prefs.data, u.player_prefs.data + e->length);
        break;
    case UdpRelayMsg::kDropPlayer:
        e->type = RelayEvent::kDropPlayer;
        e->player = static_cast<int32_t>(u.drop_player.player);
        break;
    case UdpRelayMsg::kJoinPlayer:
        e->type = RelayEvent::kJoinPlayer;
        e->player = u.join_player.player;
        e->frame = static_cast<int32_t>(u.join_player.frame);
        break;
    case UdpRelayMsg::kStateRequested:
        e->type = RelayEvent::kStateRequest;
        e->frame = static_cast<int32_t>(u.state_requested.frame);
        break;
    case UdpRelayMsg::kStateResponse: HandleStateSlice(msg); return;
    default: return;
    }
    QueueEvent(std::move(e));
}

void UdpRelayProtocol::HandleStateSlice(const UdpRelayMsg& msg) {
    const auto& s = msg.u.state_response;
    if (_waiting_game_state_frame == -1) {
        if (s.slice_count == 0) return;
        // The first slice fixes the frame and count for the whole download. The buffer has a
        // full-sized place for each slice, so they may arrive in any order.
        _waiting_game_state_frame = s.frame;
        _slices_received = 0;
        _slice_count = s.slice_count;
        _slice_bytes.assign(static_cast<size_t>(s.slice_count) * kMaxGameStateSliceSize, 0);
        _slice_lengths.assign(static_cast<size_t>(s.slice_count), -1);
    }
    // Slices of another frame, or whose count or index disagree with the
    // first slice, belong to no download this client knows.
    if (static_cast<int64_t>(s.frame) != _waiting_game_state_frame || s.slice_count != _slice_count ||
        s.slice_index >= _slice_count || _slice_lengths[s.slice_index] != -1)
        return;
    uint32_t length = std::min<uint32_t>(s.length, kMaxGameStateSliceSize);
    memcpy(_slice_bytes.data() + static_cast<size_t>(s.slice_index) * kMaxGameStateSliceSize, s.data, length);
    // This mark also protects the finished download: _slice_bytes is empty by then, and the test
    // above turns a late repeat away before the copy.
    _slice_lengths[s.slice_index] = static_cast<int32_t>(length);
    if (++_slices_received != _slice_count) return;

    uint32_t total = 0;
    bool whole = true;
    for (int i = 0; i < _slice_count; ++i) {
        int32_t sliceLength = _slice_lengths[static_cast<size_t>(i)];
        total += static_cast<uint32_t>(sliceLength);
        // Every slice but the last is full, and the last holds something.
        if ((i + 1 < _slice_count && sliceLength != kMaxGameStateSliceSize) || sliceLength == 0) whole = false;
    }
    // The lengths stay: a slice sent again after the state is whole is
    // recognised as received and ignored.
    if (!whole) {
        Rollback_Log("dropping game state whose slice lengths disagree (total: %u).\n", total);
        _slice_bytes.clear();
        _waiting_game_state_frame = -1;
        return;
    }
    auto e = std::make_unique<RelayEvent>();
    e->type = RelayEvent::kGameState;
    e->is_compressed = s.is_compressed != 0;
    e->frame = static_cast<int32_t>(s.frame);
    e->generation = static_cast<int32_t>(s.generation);
    e->length = static_cast<int32_t>(total);
    // Full slices lie back to back, so cutting the buffer to total drops only the unused tail:
    // lengths 1000, 1000 and 500 cut 3000 bytes to 2500.
    _slice_bytes.resize(total);
    e->data = std::move(_slice_bytes);
    _slice_bytes.clear();
    QueueEvent(std::move(e));
}

void UdpRelayProtocol::QueueEvent(std::unique_ptr<RelayEvent> event) {
    Rollback_Log("%s (event: %s).\n", "relay-event", UdpRelayProtocol_EventName(event->type));
    if (event->type != RelayEvent::kStartGame && event->type != RelayEvent::kChatMsg &&
        event->type != RelayEvent::kPlayerPrefs) {
        _events.push_back(std::move(event));
        return;
    }
    uint32_t seq = event->sequence;
    _stream_heap.push({seq, _stream_order++, std::shared_ptr<RelayEvent>(std::move(event))});
    // With 4 expected, an arriving 5 stays in the heap; when 4 comes it is delivered and 5 follows
    // in the same loop. A second 4 is then below the count and is popped without an event.
    while (!_stream_heap.empty()) {
        const StreamEvent& top = _stream_heap.top();
        // Start events and preferences share stream 7, matching the one counter their requests
        // use.
        int stream = top.event->type == RelayEvent::kChatMsg ? 6 : 7;
        uint32_t& expected = _recv_streams[stream];
        if (top.sequence > expected) break;
        if (top.sequence == expected) {
            ++expected;
            _events.push_back(std::make_unique<RelayEvent>(*top.event));
        }
        _stream_heap.pop();
    }
}

// Hands out one event per call; false means the queue is empty and out is untouched.
bool UdpRelayProtocol::PopEvent(RelayEvent* out) {
    if (_events.empty()) return false;
    *out = std::move(*_events.front());
    _events.pop_front();
    return true;
}
