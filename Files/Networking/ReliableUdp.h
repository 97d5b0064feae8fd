#pragma once
// Reliable delivery over UDP: each message goes out with a checksum and a
// sequence number and is kept until its receiver acknowledges it, resent on
// a timer; received packets are checked, duplicates dropped and
// acknowledged in batches. Both ends must have it on.
//
// Packets (little-endian words): checksum of bytes 4 to the end (the CRC-32
// register, not inverted), type (0 unsequenced, 1 sequenced data, 2
// acknowledgements), then for types 1 and 2 the sequence number, then the
// payload or the acknowledged numbers. Main thread, under "SocketMutex".
#include <cstddef>
#include <cstdint>

class zzSocket;

// Switches reliable UDP on or off for a socket; 0.
int ReliableUdp_Enable(zzSocket* socket, bool on);
// Sends one message reliably: the payload size on success, the negative
// send result on failure, else -4.
int RELY_SendReliable(zzSocket* socket, const char* host, int32_t port, const void* data, int32_t size);
// Passes a received datagram through the filter: true with the payload to
// deliver, false when the packet was consumed or dropped.
bool RELY_Receive(zzSocket* socket, const uint8_t* data, int64_t length, const char* host, int32_t port,
                  const uint8_t** payload, int64_t* payloadLength);
// Forgets every peer and unanswered packet of a socket index that is being
// freed: the index is reused by the next socket made, which may be a
// stream, and must not carry the old socket's resends or acknowledgements.
void RELY_ForgetSocket(int32_t socketIndex);
// Sends the acknowledgements that are due and resends what is unanswered.
void RELY_Timers();
// Sets "resend_time" (at most 30 s) or "ack_send_time" (at most 10 s).
void RELY_SetTiming(const char* name, double seconds);

// How much the reliable-UDP state holds: the peers heard from, the packets
// kept for resending, and of those the acknowledgements owed to the peers.
struct RelyListSizes {
    size_t peers = 0;
    size_t resends = 0;
    size_t acksOwed = 0;
};
RelyListSizes RELY_ListSizes();
