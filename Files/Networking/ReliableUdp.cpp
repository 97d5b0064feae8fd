// Reliable UDP: the sequence counter, the peers heard from with their
// duplicate filters and pending acknowledgements, and the resend list.
#include "Files/Networking/ReliableUdp.h"

#include <cstring>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <netinet/in.h>
#include <strings.h>

#include "Files/Base/Console.h"
#include "Files/Networking/SocketTable.h"
#include "Files/Networking/Sockets/zzSocket.h"
#include "Files/Support/Linux/Timing.h"
#include "Files/Support/Support_CRC32.h"

namespace {

constexpr uint32_t TYPE_UNSEQUENCED = 0;
constexpr uint32_t TYPE_SEQUENCED = 1;
constexpr uint32_t TYPE_ACK = 2;
// Peers beyond this many are forgotten, least recently heard first, so a
// flood from many source ports cannot grow the list without end.
constexpr size_t PEER_LIMIT = 1024;
// Numbers this far below a peer's highest are taken as already received.
constexpr uint32_t DUPLICATE_WINDOW = 65536;
constexpr size_t ACKS_PER_PACKET = 255;
// Acknowledgement packets are sequenced and kept for resending until the
// peer acknowledges them in turn. A source that never answers (a spoofed
// address) would keep them for ever, so each peer holds at most this many
// unanswered, the oldest given up first, and they go with the peer when it
// is forgotten. A peer that answers holds one or two; this many cover
// half a minute of unanswered ones at the usual one a second.
constexpr size_t ACKS_OWED_LIMIT = 32;

double g_ResendSeconds = 3.0;
double g_AckSeconds = 1.0;
uint32_t g_NextSequence = 1;

struct RelyPeer {
    std::string key;
    std::string host;
    int32_t port = 0;
    int32_t socketIndex = -1;
    uint32_t highest = 0;
    // One bit for each number of the window below and at `highest` (bit
    // number % DUPLICATE_WINDOW): set when that number was received. A
    // fixed 8 KB a peer, so the bounded peer list bounds the filters too.
    std::vector<uint64_t> seen;
    std::vector<uint32_t> pending;
    int64_t lastAck = 0;
    // Sequence numbers of the acknowledgement packets sent to this peer,
    // oldest first; those already answered may linger until they reach
    // the front.
    std::deque<uint32_t> acksOwed;
};

struct RelyResend {
    uint32_t sequence = 0;
    std::vector<uint8_t> packet;
    std::string host;
    int32_t port = 0;
    int32_t socketIndex = -1;
    sockaddr_in6 destination{};
    int64_t lastSend = 0;
};

std::list<RelyPeer> g_Peers;  // least recently heard first
std::unordered_map<std::string, std::list<RelyPeer>::iterator> g_PeerIndex;
std::list<RelyResend> g_Resends;  // oldest send first
std::unordered_map<uint32_t, std::list<RelyResend>::iterator> g_ResendIndex;

uint32_t ReadWord(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void WriteWord(uint8_t* bytes, uint32_t word) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(word >> (8 * i));
}

bool SameAddress(const sockaddr_in6& a, const sockaddr_in6& b) {
    return a.sin6_port == b.sin6_port && std::memcmp(&a.sin6_addr, &b.sin6_addr, sizeof a.sin6_addr) == 0;
}

bool Resolve(const char* host, int32_t port, sockaddr_in6* out) {
    sockaddr_in6* address = Net_Resolve(host);
    if (address == nullptr) return false;
    *out = *address;
    out->sin6_port = htons(static_cast<uint16_t>(port));
    delete address;
    return true;
}

int SendRaw(int32_t socketIndex, const char* host, int32_t port, const std::vector<uint8_t>& packet) {
    zzSocket* socket = Socket_SlotSocket(socketIndex);
    if (socket == nullptr) return -1;
    return socket->SendTo(host, port, packet.data(), static_cast<int32_t>(packet.size()));
}

// Builds, sends and keeps a sequenced packet; the send's result.
int SendTracked(int32_t socketIndex, const char* host, int32_t port, uint32_t type, const void* body,
                size_t bodyLength) {
    RelyResend entry;
    entry.sequence = g_NextSequence++;
    entry.packet.resize(12 + bodyLength);
    WriteWord(entry.packet.data() + 4, type);
    WriteWord(entry.packet.data() + 8, entry.sequence);
    if (bodyLength > 0) std::memcpy(entry.packet.data() + 12, body, bodyLength);
    WriteWord(entry.packet.data(), CRC32_Buffer(entry.packet.data() + 4, static_cast<int>(entry.packet.size() - 4)));
    entry.host = host;
    entry.port = port;
    entry.socketIndex = socketIndex;
    Resolve(host, port, &entry.destination);
    entry.lastSend = Timing_Time();
    const int rc = SendRaw(socketIndex, host, port, entry.packet);
    const uint32_t sequence = entry.sequence;
    g_Resends.push_back(std::move(entry));
    g_ResendIndex[sequence] = std::prev(g_Resends.end());
    return rc;
}

void DropResend(uint32_t sequence) {
    auto found = g_ResendIndex.find(sequence);
    if (found == g_ResendIndex.end()) return;
    g_Resends.erase(found->second);
    g_ResendIndex.erase(found);
}

// Forgets a peer with the acknowledgements still owed to it.
void ErasePeer(std::list<RelyPeer>::iterator peer) {
    for (uint32_t sequence : peer->acksOwed) DropResend(sequence);
    g_PeerIndex.erase(peer->key);
    g_Peers.erase(peer);
}

RelyPeer& FindPeer(int32_t socketIndex, const char* host, int32_t port) {
    std::string key = std::to_string(socketIndex) + "|" + std::to_string(port) + "|" + host;
    auto found = g_PeerIndex.find(key);
    if (found != g_PeerIndex.end()) {
        // Most recently heard goes last.
        g_Peers.splice(g_Peers.end(), g_Peers, found->second);
        return *found->second;
    }
    if (g_Peers.size() >= PEER_LIMIT) ErasePeer(g_Peers.begin());
    RelyPeer peer;
    peer.key = key;
    peer.host = host;
    peer.port = port;
    peer.socketIndex = socketIndex;
    peer.lastAck = Timing_Time();
    g_Peers.push_back(std::move(peer));
    g_PeerIndex[key] = std::prev(g_Peers.end());
    return g_Peers.back();
}

bool SeenBit(const RelyPeer& peer, uint32_t number) {
    const uint32_t bit = number % DUPLICATE_WINDOW;
    return (peer.seen[bit / 64] >> (bit % 64) & 1) != 0;
}

void SetSeenBit(RelyPeer& peer, uint32_t number, bool on) {
    const uint32_t bit = number % DUPLICATE_WINDOW;
    const uint64_t mask = uint64_t{1} << (bit % 64);
    peer.seen[bit / 64] = on ? peer.seen[bit / 64] | mask : peer.seen[bit / 64] & ~mask;
}

// False (logged) for a number already received from this peer.
bool Record(RelyPeer& peer, uint32_t sequence) {
    if (peer.seen.empty()) peer.seen.assign(DUPLICATE_WINDOW / 64, 0);
    const bool tooOld = peer.highest >= DUPLICATE_WINDOW && sequence <= peer.highest - DUPLICATE_WINDOW;
    if (tooOld || (sequence <= peer.highest && SeenBit(peer, sequence))) {
        g_RunnerConsole->Output("Already received packet %d from %s:%d\n", static_cast<int>(sequence), peer.host.c_str(),
                                peer.port);
        return false;
    }
    if (sequence > peer.highest) {
        // The numbers the window moves over start unreceived; their bits
        // last stood for numbers a whole window older.
        if (sequence - peer.highest >= DUPLICATE_WINDOW)
            peer.seen.assign(peer.seen.size(), 0);
        else
            for (uint32_t number = peer.highest + 1; number != sequence; ++number) SetSeenBit(peer, number, false);
        peer.highest = sequence;
    }
    SetSeenBit(peer, sequence, true);
    peer.pending.push_back(sequence);
    return true;
}

void FlushAcks(RelyPeer& peer) {
    for (size_t at = 0; at < peer.pending.size(); at += ACKS_PER_PACKET) {
        const size_t count = peer.pending.size() - at < ACKS_PER_PACKET ? peer.pending.size() - at : ACKS_PER_PACKET;
        std::vector<uint8_t> list(count * 4);
        for (size_t i = 0; i < count; ++i) WriteWord(list.data() + i * 4, peer.pending[at + i]);
        SendTracked(peer.socketIndex, peer.host.c_str(), peer.port, TYPE_ACK, list.data(), list.size());
        // SendTracked took the counter's number before moving it on.
        const uint32_t sequence = g_NextSequence - 1;
        while (!peer.acksOwed.empty() && g_ResendIndex.count(peer.acksOwed.front()) == 0) peer.acksOwed.pop_front();
        if (peer.acksOwed.size() >= ACKS_OWED_LIMIT) {
            DropResend(peer.acksOwed.front());
            peer.acksOwed.pop_front();
        }
        peer.acksOwed.push_back(sequence);
    }
    peer.pending.clear();
    peer.lastAck = Timing_Time();
}

void RemoveAcknowledged(int32_t socketIndex, const char* host, int32_t port, const uint8_t* list, int64_t count) {
    sockaddr_in6 sender{};
    if (!Resolve(host, port, &sender)) return;
    for (int64_t i = 0; i < count; ++i) {
        auto found = g_ResendIndex.find(ReadWord(list + i * 4));
        if (found == g_ResendIndex.end()) continue;
        const RelyResend& entry = *found->second;
        // Only the packet's own destination may acknowledge it.
        if (entry.socketIndex != socketIndex || !SameAddress(entry.destination, sender)) continue;
        DropResend(found->first);
    }
}

}  // namespace

int ReliableUdp_Enable(zzSocket* socket, bool on) {
    socket->m_ReliableUdp = on;
    return 0;
}

void RELY_SetTiming(const char* name, double seconds) {
    if (strcasecmp(name, "resend_time") == 0 && seconds <= 30.0) g_ResendSeconds = seconds;
    if (strcasecmp(name, "ack_send_time") == 0 && seconds <= 10.0) g_AckSeconds = seconds;
}

int RELY_SendReliable(zzSocket* socket, const char* host, int32_t port, const void* data, int32_t size) {
    const int rc = SendTracked(socket->m_Id, host, port, TYPE_SEQUENCED, data, static_cast<size_t>(size > 0 ? size : 0));
    if (rc < 0) return rc;
    return size > 0 ? size : -4;
}

bool RELY_Receive(zzSocket* socket, const uint8_t* data, int64_t length, const char* host, int32_t port,
                  const uint8_t** payload, int64_t* payloadLength) {
    if (length < 8 || ReadWord(data) != CRC32_Buffer(data + 4, static_cast<int>(length - 4))) {
        g_RunnerConsole->Output("RELY: crc on incoming packet from %s:%d does not match, discarding!\n", host, port);
        return false;
    }
    const uint32_t type = ReadWord(data + 4) & 0xFF;
    if (type == TYPE_UNSEQUENCED) {
        *payload = data + 8;
        *payloadLength = length - 8;
        return true;
    }
    if ((type != TYPE_SEQUENCED && type != TYPE_ACK) || length < 12) {
        g_RunnerConsole->Output("RELY: malformed packet from %s:%d (unknown type).  discarding!\n", host, port);
        return false;
    }
    RelyPeer& peer = FindPeer(socket->m_Id, host, port);
    if (!Record(peer, ReadWord(data + 8))) return false;
    if (peer.pending.size() >= ACKS_PER_PACKET) FlushAcks(peer);
    if (type == TYPE_ACK) {
        RemoveAcknowledged(socket->m_Id, host, port, data + 12, (length - 12) / 4);
        return false;
    }
    *payload = data + 12;
    *payloadLength = length - 12;
    return true;
}

void RELY_ForgetSocket(int32_t socketIndex) {
    for (auto peer = g_Peers.begin(); peer != g_Peers.end();) {
        if (peer->socketIndex != socketIndex) {
            ++peer;
            continue;
        }
        const auto next = std::next(peer);
        ErasePeer(peer);
        peer = next;
    }
    for (auto entry = g_Resends.begin(); entry != g_Resends.end();) {
        if (entry->socketIndex != socketIndex) {
            ++entry;
            continue;
        }
        g_ResendIndex.erase(entry->sequence);
        entry = g_Resends.erase(entry);
    }
}

void RELY_Timers() {
    const int64_t now = Timing_Time();
    const int64_t ackInterval = static_cast<int64_t>(g_AckSeconds * 1e6);
    for (RelyPeer& peer : g_Peers)
        if (!peer.pending.empty() && now - peer.lastAck > ackInterval) FlushAcks(peer);
    const int64_t resendInterval = static_cast<int64_t>(g_ResendSeconds * 1e6);
    // Entries moved to the tail carry the newest time; the walk stops at the
    // first entry not yet due, so each is visited at most once.
    size_t due = g_Resends.size();
    while (due-- > 0 && !g_Resends.empty() && now - g_Resends.front().lastSend > resendInterval) {
        auto entry = g_Resends.begin();
        if (SendRaw(entry->socketIndex, entry->host.c_str(), entry->port, entry->packet) < 0) {
            g_ResendIndex.erase(entry->sequence);
            g_Resends.erase(entry);
            continue;
        }
        entry->lastSend = now;
        g_Resends.splice(g_Resends.end(), g_Resends, entry);
    }
}

RelyListSizes RELY_ListSizes() {
    RelyListSizes sizes;
    sizes.peers = g_Peers.size();
    sizes.resends = g_Resends.size();
    for (const RelyPeer& peer : g_Peers)
        for (uint32_t sequence : peer.acksOwed) sizes.acksOwed += g_ResendIndex.count(sequence);
    return sizes;
}
