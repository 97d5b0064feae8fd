/*
 * Runs the connection to one remote peer: a handshake of random-number round trips, then resent,
 * delta-coded inputs with acknowledgements, quality reports and timeouts. Outgoing messages pass
 * from SendMsg through a send queue to Transmit and the shared Udp; incoming ones pass from
 * HandlesMsg to OnMsgReceived and OnMsg, which picks a handler by type. Init must come before
 * Synchronize, and Poll must then be called regularly, since it drives the retries, delayed
 * messages and timeouts. What the session needs to know, received inputs included, waits in an
 * event queue until GetEvent takes it out.
 */
#include "multiplayer/lib/net/UdpProtocol.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kSyncRetryMs = 2000;
constexpr uint32_t kRunningRetryMs = 200;
constexpr uint32_t kKeepAliveMs = 200;
constexpr uint32_t kQualityReportMs = 1000;
constexpr uint32_t kNetworkStatsMs = 1000;
constexpr uint32_t kShutdownMs = 5000;
// An IPv4 header without options is 20 bytes and a UDP header 8; the network statistics add this
// for each packet.
constexpr int kUdpHeaderOverhead = 28;

const char* UdpProtocol_EventName(UdpProtocolEvent::Type type) {
    switch (type) {
    case UdpProtocolEvent::kConnected: return "Connected";
    case UdpProtocolEvent::kSynchronizing: return "Synchronizing";
    case UdpProtocolEvent::kSynchronized: return "Synchronized";
    case UdpProtocolEvent::kInput: return "Input";
    case UdpProtocolEvent::kDisconnected: return "Disconnected";
    case UdpProtocolEvent::kNetworkInterrupted: return "NetworkInterrupted";
    case UdpProtocolEvent::kNetworkResumed: return "NetworkResumed";
    }
    return "Unknown";
}

// A reader that sees zero bits past the announced count, so a damaged
// input stream ends on its own instead of reading outside the message.
constexpr int kUdpProtocolBitSlack = 64;

}  // namespace

// Both settings simulate a bad network, and zero turns them off. They are read once here and Reset
// leaves them alone, so they also hold after a Reattach.
UdpProtocol::UdpProtocol() {
    Reset();
    _send_latency = Rollback_EnvInt("ggpo_network_delay");
    _oop_percent = Rollback_EnvInt("ggpo_oop_percent");
    if (_send_latency < 0) _send_latency = 0;
    if (_oop_percent < 0) _oop_percent = 0;
}

// Clears traffic state, timers and queues but keeps the identity of the endpoint: socket, peer
// address, queue number, both magic numbers and the current state stay as they were. Reattach
// changes the ones a new connection needs changed.
void UdpProtocol::Reset() {
    _send_queue.clear();
    _receive_delay.clear();
    _oo_held = false;
    _connected = false;
    _start_frame = -1;
    _local_frame_advantage = _round_trip_time = _packets_sent = _bytes_sent = _kbps_sent = 0;
    _stats_start_time = 0;
    _local_frame_rate = _remote_frame_rate = 60;
    _local_input_delay = _remote_input_delay = 0;
    _last_input_time = 0;
    _disconnect_notify_sent = _disconnect_event_sent = false;
    _next_send_seq = _next_recv_seq = 0;
    _last_send_time = _last_recv_time = _last_sync_request_time = _shutdown_timeout = 0;
    _last_quality_report_time = _last_network_stats_interval = _last_input_packet_recv_time = 0;
    _pending_output.clear();
    _event_queue.clear();
    _last_received_input.Init(nullptr, 1);
    _last_sent_input.Init(nullptr, 1);
    _last_acked_input.Init(nullptr, 1);
    for (auto& s : _peer_connect_status) s = {false, 0, -1};
}

// localStatus and joinFrames are kept as pointers and read again on later messages, so they must
// outlive the endpoint's use and hold UDP_MSG_MAX_PLAYERS entries. Either may be null.
void UdpProtocol::Init(Udp* udp, PollSinkList* sinks, int queue, uint32_t ip, uint16_t port, ConnectStatus* localStatus,
                       int32_t* joinFrames, uint32_t relayRoutingWord) {
    _udp = udp;
    _queue = queue;
    _peer_addr = Udp_Address(ip, port);
    _local_connect_status = localStatus;
    _join_frames = joinFrames;
    _relay_routing_word = relayRoutingWord;
    // Zero is reserved: a _remote_magic_number of 0 means that the peer is not known yet, so no
    // endpoint may pick it for itself.
    do {
        _magic_number = static_cast<uint16_t>(rand());
    } while (_magic_number == 0);
    if (sinks != nullptr) sinks->Add(this);
}

// Forgetting the peer's magic lets a restarted peer with a new number through OnSyncRequest. The
// round trip count is not set here but in Synchronize.
void UdpProtocol::Reattach(Udp* udp) {
    Reset();
    _udp = udp;
    _remote_magic_number = 0;
    _current_state = kSyncing;
}

// Gives a random delay from two thirds to just under four thirds of the setting: with 90 the sum
// runs from 90 to 179 and the result from 60 to 119 ms. The setting must be above zero, since it
// is the divisor of the remainder; callers test that first.
uint32_t UdpProtocol::LatencyDelay() const {
    int l = _send_latency;
    return static_cast<uint32_t>((l + rand() % l) * 2 / 3);
}

UdpPeerMsg UdpProtocol::NewMsg(uint8_t type) const {
    UdpPeerMsg m;
    m.type = type;
    return m;
}

void UdpProtocol::Synchronize() {
    if (_udp == nullptr) return;
    _current_state = kSyncing;
    _roundtrips_remaining = kNumSyncPackets;
    _sync_request_received = false;
    SendSyncRequest();
}

void UdpProtocol::SendSyncRequest() {
    // Each request, retries included, draws a new number, so only a reply to the latest request
    // counts as a round trip.
    _sync_random = static_cast<uint32_t>(rand()) & 0xFFFF;
    UdpPeerMsg msg = NewMsg(UdpPeerMsg::kSyncRequest);
    msg.u.sync_request.random_request = _sync_random;
    SendMsg(msg);
    _last_sync_request_time = Rollback_Millis();
}

// Stamps the sender's magic and the next sequence number, then queues the message. Without a
// simulated delay the pump sends it before this returns. Statistics and the last send time are
// updated here, so they count a message when it is queued, not when it leaves.
void UdpProtocol::SendMsg(UdpPeerMsg& msg) {
    PeerMsg_Log("send", msg);
    ++_packets_sent;
    _last_send_time = Rollback_Millis();
    _bytes_sent += PeerMsg_PayloadSize(msg) + kPeerHeaderBytes;
    msg.magic = _magic_number;
    msg.sequence_number = _next_send_seq++;
    _send_queue.push_back({Rollback_Millis(), _peer_addr, msg});
    PumpSendQueue();
}

// Fills in the routing word and queue number just before encoding, so the copies waiting in the
// queues need not carry them. A missing socket or a zero destination address drops the message
// silently.
void UdpProtocol::Transmit(UdpPeerMsg& msg, const sockaddr_in& dest) {
    if (_udp == nullptr || dest.sin_addr.s_addr == 0) return;
    msg.relay_routing_word = _relay_routing_word;
    msg.queue = static_cast<uint8_t>(_queue);
    uint8_t bytes[kPeerMsgMaxBytes];
    int len = PeerMsg_Encode(msg, bytes);
    _udp->SendTo(bytes, len, 0, dest);
}

void UdpProtocol::PumpSendQueue() {
    while (!_send_queue.empty()) {
        QueueEntry& entry = _send_queue.front();
        uint32_t now = Rollback_Millis();
        // The signed difference keeps the test right when the millisecond clock wraps: an entry
        // due at 0xFFFFFFF0 seen at 5 gives 21, so it is due. Entries leave in order, so one that
        // is not due yet also holds back those behind it.
        if (_send_latency > 0 && static_cast<int32_t>(now - (entry.queue_time + LatencyDelay())) < 0) break;
        // Only one message is held back at a time. It is copied out before the pop, and those
        // behind it overtake it. With a latency of 0 it waits between 0 and 999 ms.
        if (_oop_percent > 0 && !_oo_held && rand() % 100 < _oop_percent) {
            uint32_t delay = static_cast<uint32_t>(rand() % (_send_latency * 10 + 1000));
            Rollback_Log("creating rogue oop (seq: %d  delay: %d)\n", entry.msg.sequence_number, static_cast<int>(delay));
            _oo_held = true;
            _oo_send_time = now + delay;
            _oo_packet = entry;
        } else {
            Transmit(entry.msg, entry.dest);
        }
        _send_queue.pop_front();
    }
    if (_oo_held && static_cast<int32_t>(_oo_send_time - Rollback_Millis()) < 0) {
        Rollback_Log("sending rogue oop!");
        Transmit(_oo_packet.msg, _oo_packet.dest);
        _oo_held = false;
    }
}

void UdpProtocol::SendInput(const GameInput& input) {
    // Inputs are taken only while running, and those before the agreed start frame are dropped
    // without being recorded.
    if (_udp == nullptr || _current_state != kRunning || input.frame < _start_frame) return;
    _timesync.Record(input, _local_frame_advantage);
    _pending_output.push_back(input);
    SendPendingInput();
}

// Sends the unacknowledged inputs again from the oldest on, so a lost packet is made good by the
// next one without a separate resend request. With nothing pending the message still carries the
// acknowledgement and the connect status.
void UdpProtocol::SendPendingInput() {
    UdpPeerMsg msg = NewMsg(UdpPeerMsg::kInput);
    auto& in = msg.u.input;
    in.ack_generation = static_cast<uint32_t>(_last_received_input.generation);
    in.ack_frame = _last_received_input.frame;
    if (!_pending_output.empty()) {
        const GameInput& first = _pending_output.front();
        GameInput reference = _last_acked_input;
        // The first input is coded as a change from the last acknowledged one, which the peer is
        // known to hold. Across generations both sides start from zero bits instead; OnInput
        // clears its copy in the same case.
        if (reference.generation != first.generation) memset(reference.bits, 0, sizeof reference.bits);
        reference.size = first.size;
        in.start_generation = static_cast<uint32_t>(first.generation);
        in.start_frame = first.frame;
        in.input_size = static_cast<uint8_t>(first.size);
        // Each frame costs at most 3 + 240 bits: frames that would not fit
        // wait for the next message (the peer acknowledges what it got).
        BitVectorWriter writer(in.bits, MAX_COMPRESSED_BITS - 1);
        for (size_t i = 0; i < _pending_output.size(); ++i) {
            const GameInput& p = _pending_output[i];
            // A message has a single start generation, so inputs of the next one wait until these
            // are acknowledged.
            if (p.generation != first.generation) break;
            if (writer.Offset() + 3 + p.size * 8 > MAX_COMPRESSED_BITS - 1) break;
            EncodeInput(p, reference, writer);
            _last_sent_input = p;
            // Each frame is coded against the one before it, so the peer must decode them in order
            // and cannot jump into the middle of the stream.
            reference = p;
        }
        in.num_bits = static_cast<uint16_t>(writer.Offset());
    }
    in.disconnect_requested = _current_state == kDisconnected;
    for (int i = 0; i < UDP_MSG_MAX_PLAYERS; ++i) {
        if (_local_connect_status == nullptr) break;
        in.peer_connect_status[i] = {_local_connect_status[i].disconnected, _local_connect_status[i].generation,
                                     _local_connect_status[i].last_frame};
    }
    SendMsg(msg);
}

void UdpProtocol::SendInputAck() {
    UdpPeerMsg msg = NewMsg(UdpPeerMsg::kInputAck);
    msg.u.input_ack.ack_generation = static_cast<uint32_t>(_last_received_input.generation);
    msg.u.input_ack.ack_frame = _last_received_input.frame & 0x7FFFFFFF;
    SendMsg(msg);
}

bool UdpProtocol::HandlesMsg(const sockaddr_in& from, const uint8_t* data, int len) const {
    if (_udp == nullptr) return false;
    // Only the peer's own address and port (the relay's, when it forwards)
    // may speak for this endpoint.
    if (!Udp_SameAddress(from, _peer_addr)) return false;
    // Behind a relay several endpoints can share one source address, so the first byte, the queue
    // number, tells them apart. Queue numbers from 1000 up do not fit in that byte and are matched
    // by address alone.
    if (_relay_routing_word != 0 && _queue < 1000) return len > 0 && data[0] == static_cast<uint8_t>(_queue);
    return true;
}

void UdpProtocol::OnMsgReceived(const uint8_t* data, int len) {
    UdpPeerMsg msg;
    if (!PeerMsg_Decode(data, len, &msg)) {
        ++_rejected;
        Rollback_Log("dropping malformed packet (len: %d).\n", len);
        return;
    }
    // With simulated latency the decoded message is parked, and Poll hands it to OnMsg once it is
    // due.
    if (_send_latency > 0) {
        _receive_delay.push_back({Rollback_Millis() + LatencyDelay(), msg});
        return;
    }
    OnMsg(msg);
}

void UdpProtocol::OnMsg(const UdpPeerMsg& msg) {
    // Sync messages skip both checks because they are what establishes the peer's magic. Until
    // EnterRunning stores it the expected value is 0, which Init never picks, so other messages
    // are refused before the handshake is complete.
    if (msg.type != UdpPeerMsg::kSyncRequest && msg.type != UdpPeerMsg::kSyncReply) {
        if (msg.magic != _remote_magic_number) {
            PeerMsg_Log("recv rejecting", msg);
            ++_rejected;
            return;
        }
        // The 16-bit difference tells new from old across the wrap: after 65535, number 2 gives 3
        // and passes, while after 2, number 65530 gives 65528 and is dropped as late.
        uint16_t skipped = static_cast<uint16_t>(msg.sequence_number - _next_recv_seq);
        if (skipped > 0x8000) {
            Rollback_Log("dropping out of order packet (seq: %d, last seq:%d)\n", msg.sequence_number, _next_recv_seq);
            ++_rejected;
            return;
        }
    }
    _next_recv_seq = msg.sequence_number;
    PeerMsg_Log("recv", msg);
    bool handled = false;
    switch (msg.type) {
    case UdpPeerMsg::kSyncRequest: handled = OnSyncRequest(msg); break;
    case UdpPeerMsg::kSyncReply: handled = OnSyncReply(msg); break;
    case UdpPeerMsg::kInput: handled = OnInput(msg); break;
    case UdpPeerMsg::kQualityReport: {
        UdpPeerMsg reply = NewMsg(UdpPeerMsg::kQualityReply);
        reply.u.quality_reply.pong = msg.u.quality_report.ping;
        SendMsg(reply);
        _remote_frame_rate = msg.u.quality_report.frame_rate;
        _remote_input_delay = msg.u.quality_report.input_delay;
        handled = true;
        break;
    }
    case UdpPeerMsg::kQualityReply:
        // The pong is this side's own clock value sent back unchanged, so the two machines' clocks
        // need not agree.
        _round_trip_time = static_cast<int>(Rollback_Millis() - msg.u.quality_reply.pong);
        handled = true;
        break;
    case UdpPeerMsg::kKeepAlive: handled = true; break;
    case UdpPeerMsg::kInputAck:
        DiscardAcked(msg.u.input_ack.ack_generation, msg.u.input_ack.ack_frame);
        handled = true;
        break;
    default: break;
    }
    // Only a message its handler accepted counts as a sign of life. It also ends an interruption
    // that Poll has announced, and clearing the flag lets a later silence be announced again.
    if (handled) {
        _last_recv_time = Rollback_Millis();
        if (_disconnect_notify_sent && _current_state == kRunning) {
            UdpProtocolEvent e;
            e.type = UdpProtocolEvent::kNetworkResumed;
            QueueEvent(e);
            _disconnect_notify_sent = false;
        }
    }
}

// Also answers while running, since the peer may still be short of round trips after this side has
// finished. Once a magic is known, requests with another one are ignored.
bool UdpProtocol::OnSyncRequest(const UdpPeerMsg& msg) {
    if (_current_state == kDisconnected) {
        Rollback_Log("Ignoring sync request as current_state is Disconnected.\n");
        return false;
    }
    if (_remote_magic_number != 0 && msg.magic != _remote_magic_number) {
        Rollback_Log("Ignoring sync request from unknown endpoint (%d != %d).\n", msg.magic, _remote_magic_number);
        return false;
    }
    UdpPeerMsg reply = NewMsg(UdpPeerMsg::kSyncReply);
    reply.u.sync_reply.random_reply = msg.u.sync_request.random_request;
    SendMsg(reply);
    if (!_sync_request_received) {
        _sync_request_received = true;
        // The peer is now known to be listening, so this makes Poll repeat its own request at once
        // instead of waiting out the retry interval, provided the clock itself is past that
        // interval.
        _last_sync_request_time = 0;
    }
    return true;
}

bool UdpProtocol::OnSyncReply(const UdpPeerMsg& msg) {
    if (_current_state != kSyncing) {
        Rollback_Log("Ignoring SyncReply while not synching.\n");
        // A late reply changes nothing, but from the known peer it still counts as a sign of life.
        return msg.magic == _remote_magic_number;
    }
    if (msg.u.sync_reply.random_reply != _sync_random) {
        Rollback_Log("sync reply %d != %d.  Keep looking...\n", static_cast<int>(msg.u.sync_reply.random_reply),
                     static_cast<int>(_sync_random));
        return false;
    }
    if (!_connected) {
        UdpProtocolEvent e;
        e.type = UdpProtocolEvent::kConnected;
        QueueEvent(e);
        _connected = true;
    }
    Rollback_Log("Checking sync state (%d round trips remaining).\n", _roundtrips_remaining);
    // Each matching reply uses up one round trip. The last one queues kSynchronized and starts
    // running; the others report progress, with count rising from 1 to one below total, and send
    // the next request at once.
    if (--_roundtrips_remaining == 0) {
        Rollback_Log("Synchronized!\n");
        UdpProtocolEvent e;
        e.type = UdpProtocolEvent::kSynchronized;
        QueueEvent(e);
        EnterRunning(msg.magic);
    } else {
        UdpProtocolEvent e;
        e.type = UdpProtocolEvent::kSynchronizing;
        e.total = kNumSyncPackets;
        e.count = kNumSyncPackets - _roundtrips_remaining;
        QueueEvent(e);
        SendSyncRequest();
    }
    return true;
}

void UdpProtocol::EnterRunning(uint16_t remoteMagic) {
    _current_state = kRunning;
    _last_received_input.frame = -1;
    _remote_magic_number = remoteMagic;
    // Zero makes Poll send the first input message, quality report and statistics on its next pass
    // instead of after a full interval.
    _last_quality_report_time = _last_network_stats_interval = _last_input_packet_recv_time = 0;
}

bool UdpProtocol::OnInput(const UdpPeerMsg& msg) {
    const auto& in = msg.u.input;
    if (!in.disconnect_requested) {
        for (int i = 0; i < UDP_MSG_MAX_PLAYERS; ++i) {
            PeerConnectStatus& e = _peer_connect_status[i];
            const PeerConnectStatus& r = in.peer_connect_status[i];
            // Once set, the flag stays set until the slot is reset. It is believed only when the
            // last frame known for the slot has reached its join frame, so an old disconnect does
            // not hit a player who has just joined.
            if (_join_frames == nullptr || _join_frames[i] <= e.last_frame) e.disconnected = e.disconnected || r.disconnected;
            // A higher generation brings its frame along even when that is lower; otherwise the
            // frame only rises. So {generation 1, frame 50} merged with {2, 10} becomes {2, 10},
            // and a later {2, 8} leaves it unchanged.
            if (e.generation < r.generation) {
                e.generation = r.generation;
                e.last_frame = r.last_frame;
            } else if (r.last_frame > e.last_frame) {
                e.last_frame = r.last_frame;
            }
        }
    } else if (_current_state != kDisconnected && !_disconnect_event_sent) {
        Rollback_Log("Disconnecting endpoint on remote request.\n");
        UdpProtocolEvent e;
        e.type = UdpProtocolEvent::kDisconnected;
        QueueEvent(e);
        _disconnect_event_sent = true;
    }
    if (in.num_bits > 0) {
        // A faulty peer's stream that starts before this endpoint's first
        // frame, skips frames or carries an impossible record size is
        // refused whole.
        int32_t next = _last_received_input.generation != static_cast<int32_t>(in.start_generation)
                           ? in.start_frame
                           : _last_received_input.frame + 1;
        // Frames past INT32_MAX - 4096 could not be counted on without
        // overflowing.
        if (in.start_frame < _start_frame || in.start_frame > next || in.input_size == 0 ||
            in.input_size > GAMEINPUT_MAX_TOTAL || in.start_frame > INT32_MAX - MAX_COMPRESSED_BITS) {
            Rollback_Log("refusing input stream (start: %d, last: %d, size: %d).\n", in.start_frame,
                         _last_received_input.frame, in.input_size);
            ++_rejected;
            return false;
        }
        _last_received_input.size = in.input_size;
        // A new generation restarts the count just before the stream's first frame and from zero
        // bits, matching the reference the sender used.
        if (_last_received_input.generation != static_cast<int32_t>(in.start_generation)) {
            _last_received_input.generation = static_cast<int32_t>(in.start_generation);
            _last_received_input.frame = in.start_frame - 1;
            memset(_last_received_input.bits, 0, sizeof _last_received_input.bits);
        }
        int32_t before = _last_received_input.frame;
        uint8_t padded[MAX_COMPRESSED_BITS / 8 + kUdpProtocolBitSlack] = {};
        // Rounds up to whole bytes: 17 bits copy 3. The zeros behind them are what a decode that
        // runs past the announced count will read.
        memcpy(padded, in.bits, static_cast<size_t>((in.num_bits + 7) / 8));
        BitVectorReader reader(padded, static_cast<int32_t>(sizeof padded) * 8);
        int32_t frame = in.start_frame;
        bool applied = false;
        while (reader.Offset() < in.num_bits) {
            // The stream often repeats frames already held, because the sender starts at its
            // oldest unacknowledged input. If the last frame is 10 and the stream holds 8 to 12,
            // then 8, 9 and 10 are decoded into a scratch copy just to move the reader on, and 11
            // and 12 are applied and queued as events.
            if (frame == _last_received_input.frame + 1) {
                DecodeInput(_last_received_input, reader, true);
                _last_received_input.frame = frame;
                _last_input_packet_recv_time = Rollback_Millis();
                applied = true;
                if (Rollback_LogEnabled()) {
                    char desc[512] = "";
                    _last_received_input.Describe(desc, sizeof desc, true);
                    Rollback_Log("Sending frame (%d, %d) to queue %d (%s).\n", _last_received_input.generation, frame,
                                 _queue, desc);
                }
                UdpProtocolEvent e;
                e.type = UdpProtocolEvent::kInput;
                e.input = _last_received_input;
                QueueEvent(e);
            } else {
                GameInput scratch = _last_received_input;
                DecodeInput(scratch, reader, false);
                Rollback_Log("Skipping past frame:(%d, %d) current is (%d, %d).\n", static_cast<int>(in.start_generation),
                             frame, _last_received_input.generation, _last_received_input.frame);
            }
            ++frame;
        }
        if (_last_received_input.frame < before) _last_received_input.frame = before;
        if (applied) _last_input_time = Rollback_Millis();
    }
    // Runs for messages without inputs too, so the peer's acknowledgement gets through when it has
    // nothing to send.
    DiscardAcked(in.ack_generation, in.ack_frame);
    return true;
}

// Drops inputs of older generations, and those of the same generation up to the given frame. The
// last one dropped becomes the reference for the next message, so it must be copied before the
// pop. Pending inputs are in order, so the first one not covered ends the loop.
void UdpProtocol::DiscardAcked(uint32_t generation, int32_t frame) {
    int32_t g = static_cast<int32_t>(generation);
    while (!_pending_output.empty()) {
        const GameInput& front = _pending_output.front();
        if (!(front.generation < g || (front.generation == g && front.frame <= frame))) break;
        Rollback_Log("Throwing away acked pending output frame (%d, %d)\n", front.generation, front.frame);
        _last_acked_input = front;
        _pending_output.pop_front();
    }
}

void UdpProtocol::QueueEvent(const UdpProtocolEvent& event) {
    Rollback_Log("%s (event: %s).\n", "Queuing event", UdpProtocol_EventName(event.type));
    _event_queue.push_back(event);
}

// Returns false and leaves *out alone when nothing is queued; call it until then to take the
// events in order.
bool UdpProtocol::GetEvent(UdpProtocolEvent* out) {
    if (_event_queue.empty()) return false;
    *out = _event_queue.front();
    _event_queue.pop_front();
    return true;
}

// The socket is kept until the timeout passes, so the endpoint still answers for a while; Poll
// then lets go of it.
void UdpProtocol::Disconnect() {
    _connected = false;
    _current_state = kDisconnected;
    _shutdown_timeout = Rollback_Millis() + kShutdownMs;
}

void UdpProtocol::SetStartFrame(int frame) {
    _start_frame = frame;
    // One before the start, so that the start frame itself is the next one expected.
    _last_sent_input.frame = _last_received_input.frame = _last_acked_input.frame = frame - 1;
}

// Returns true while the slot counts as connected and fills lastFrame in both cases. The slot must
// be within UDP_MSG_MAX_PLAYERS.
bool UdpProtocol::GetPeerConnectStatus(int slot, int32_t* lastFrame) const {
    *lastFrame = _peer_connect_status[slot].last_frame;
    return !_peer_connect_status[slot].disconnected;
}

void UdpProtocol::ResetPeerConnectStatus(int slot) { _peer_connect_status[slot] = {false, 0, -1}; }

void UdpProtocol::SetLocalFrameNumber(int localFrame, int inputDelay) {
    _local_input_delay = inputDelay;
    if (_last_input_time == 0) return;
    int h = _round_trip_time / 2;
    int elapsed = static_cast<int>(Rollback_Millis() - _last_input_time);
    // Estimates how many frames this side is ahead. With a round trip of 100 ms, local frame 110,
    // last received 104, 20 ms since then and a remote rate of 60, it is 6 + 3 - 4 = 5, each
    // division cutting off the fraction. Before the first input has arrived the old value stays.
    _local_frame_advantage =
        (localFrame - _last_received_input.frame) + h * 60 / 1000 - (elapsed + h) * _remote_frame_rate / 1000;
}

void UdpProtocol::OnNewGeneration(int generation) {
    Rollback_Log("OnNewGeneration generation: %d.\n", generation);
    memset(_last_acked_input.bits, 0, sizeof _last_acked_input.bits);
    // The index moves on only when nothing was erased, since erasing pulls the next input into the
    // same place. For generation 100, older inputs at frames 98 and 99 stay and those from 100 on
    // go; the first input already of the new generation ends the loop.
    for (size_t i = 0; i < _pending_output.size() && _pending_output[i].generation != generation;) {
        const GameInput& p = _pending_output[i];
        if (p.frame >= generation) {
            Rollback_Log("Throwing away old generation pending output frame (%d, %d)\n", p.generation, p.frame);
            _pending_output.erase_at(i);
        } else {
            ++i;
        }
    }
}

void UdpProtocol::GetNetworkStats(UdpNetworkStats* out) const {
    // This is the number of inputs not yet acknowledged, not the length of the queue of outgoing
    // messages.
    out->send_queue_len = static_cast<int32_t>(_pending_output.size());
    out->ping = _round_trip_time;
    out->kbps_sent = _kbps_sent;
    out->local_frame_advantage = _local_frame_advantage;
}

void UdpProtocol::UpdateNetworkStats() {
    uint32_t now = Rollback_Millis();
    if (_stats_start_time == 0) _stats_start_time = now;
    uint32_t elapsedMs = now - _stats_start_time;
    // Rates are averages since the first call after a Reset, not over the last interval. 100
    // packets with 7200 bytes in all count as 10000 with headers; over 2 seconds that is 4.88,
    // stored as 4.
    int total = _bytes_sent + kUdpHeaderOverhead * _packets_sent;
    // The first second has no elapsed time: its rates are reported as 0.
    float seconds = static_cast<float>(elapsedMs) / 1000.0f;
    _kbps_sent = elapsedMs >= 1000 ? static_cast<int>(static_cast<float>(total) / seconds / 1024.0f) : 0;
    float pps = elapsedMs > 0 ? static_cast<float>(_packets_sent) * 1000.0f / static_cast<float>(elapsedMs) : 0.0f;
    float overhead = _bytes_sent > 0 ? 100.0f * kUdpHeaderOverhead * static_cast<float>(_packets_sent) / static_cast<float>(_bytes_sent) : 0.0f;
    Rollback_Log("Network Stats -- Bandwidth: %.2f KBps   Packets Sent: %5d (%.2f pps)   KB Sent: %.2f    UDP Overhead: %.2f %%.\n",
                 static_cast<double>(_kbps_sent), _packets_sent, static_cast<double>(pps),
                 static_cast<double>(total) / 1024.0, static_cast<double>(overhead));
}

bool UdpProtocol::Poll() {
    if (_udp == nullptr) return true;
    uint32_t now = Rollback_Millis();
    while (!_receive_delay.empty() && static_cast<int32_t>(_receive_delay.front().due - now) <= 0) {
        UdpPeerMsg msg = _receive_delay.front().msg;
        _receive_delay.pop_front();
        OnMsg(msg);
    }
    PumpSendQueue();
    switch (_current_state) {
    case kSyncing:
        if (_last_sync_request_time + kSyncRetryMs < now) {
            Rollback_Log("No luck syncing after %d ms... Re-queueing sync packet.\n", static_cast<int>(kSyncRetryMs));
            SendSyncRequest();
        }
        break;
    case kSynchronized: Rollback_Log("Synchronized.\n"); break;
    case kRunning:
        // Resends when no new input has arrived for a while, as either side's last packet may be
        // lost. Setting the time to now spaces the resends one interval apart.
        if (_last_input_packet_recv_time == 0 || _last_input_packet_recv_time + kRunningRetryMs < now) {
            Rollback_Log("Haven't exchanged packets in a while (last received:%d  last sent:%d).  Resending.\n",
                         _last_received_input.frame, _last_sent_input.frame);
            SendPendingInput();
            _last_input_packet_recv_time = now;
        }
        if (_last_quality_report_time == 0 || _last_quality_report_time + kQualityReportMs < now) {
            UdpPeerMsg msg = NewMsg(UdpPeerMsg::kQualityReport);
            msg.u.quality_report.frame_rate = static_cast<int8_t>(_local_frame_rate);
            msg.u.quality_report.input_delay = static_cast<int8_t>(_local_input_delay);
            msg.u.quality_report.ping = now;
            SendMsg(msg);
            _last_quality_report_time = now;
        }
        if (_last_network_stats_interval == 0 || _last_network_stats_interval + kNetworkStatsMs < now) {
            UpdateNetworkStats();
            _last_network_stats_interval = now;
        }
        if (_last_send_time != 0 && _last_send_time + kKeepAliveMs < now) {
            Rollback_Log("Sending keep alive packet\n");
            UdpPeerMsg msg = NewMsg(UdpPeerMsg::kKeepAlive);
            SendMsg(msg);
        }
        if (_disconnect_timeout != 0) {
            // With a timeout of 5000 and a notify start of 750, the notice comes after 750 ms of
            // silence and reports 4250 ms left. It is not repeated until a handled message clears
            // the flag. A timeout of 0 turns off both the notice and the disconnect.
            if (_disconnect_notify_start != 0 && !_disconnect_notify_sent &&
                _last_recv_time + static_cast<uint32_t>(_disconnect_notify_start) < now) {
                Rollback_Log("Endpoint has stopped receiving packets for %d ms.  Sending notification.\n",
                             _disconnect_notify_start);
                UdpProtocolEvent e;
                e.type = UdpProtocolEvent::kNetworkInterrupted;
                e.disconnect_timeout = _disconnect_timeout - _disconnect_notify_start;
                QueueEvent(e);
                _disconnect_notify_sent = true;
            }
            // This only queues the event; the state stays kRunning until Disconnect is called.
            if (_last_recv_time + static_cast<uint32_t>(_disconnect_timeout) < now && !_disconnect_event_sent) {
                Rollback_Log("Endpoint has stopped receiving packets for %d ms.  Disconnecting.\n", _disconnect_timeout);
                UdpProtocolEvent e;
                e.type = UdpProtocolEvent::kDisconnected;
                QueueEvent(e);
                _disconnect_event_sent = true;
            }
        }
        break;
    case kDisconnected:
        if (_shutdown_timeout != 0 && _shutdown_timeout < now) {
            Rollback_Log("Shutting down udp connection.\n");
            // Without a socket Poll, HandlesMsg and SendInput do nothing, so the endpoint stays
            // silent until Init or Reattach supplies one.
            _udp = nullptr;
            _shutdown_timeout = 0;
        }
        break;
    }
    return true;
}
