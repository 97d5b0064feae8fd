// Framed packets: the writers that put the 12-byte header in front of a
// script's message, and UnpackQXT, which cuts received bytes back into the
// messages that were sent (and recognises login messages, upgrade requests
// and the debugger's packets).
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Networking/QXTProtocol.h"
#include "Files/Networking/Sockets/zzSocket.h"
#include "Files/Option/Options.h"

// Header and message leave in one Send from m_SendScratch, and the result counts both: a 100-byte
// message sent whole returns 112. A failed buffer growth gives -1.
long zzSocket::SendPacket(const void* data, int32_t length) {
    if (g_NetworkDebug) Net_HexDump("WRI : ", static_cast<const uint8_t*>(data), length);
    if (!m_SendScratch.Reserve(static_cast<int64_t>(length) + QXT_HEADER_SIZE)) return -1;
    QXT_WriteHeader(m_SendScratch.data, static_cast<uint32_t>(length));
    if (length > 0) std::memcpy(m_SendScratch.data + QXT_HEADER_SIZE, data, static_cast<size_t>(length));
    return Send(m_SendScratch.data, static_cast<size_t>(length) + QXT_HEADER_SIZE);
}

// Success reports the bytes put on the wire, so a 100-byte message gives 112 when framed and 100
// when not. A negative SendTo result passes through unchanged.
int zzSocket::SendDatagram(const char* host, int32_t port, const void* data, int32_t length, bool framed) {
    if (!framed) {
        const int rc = SendTo(host, port, data, length);
        return rc < 0 ? rc : length;
    }
    if (!m_SendScratch.Reserve(static_cast<int64_t>(length) + QXT_HEADER_SIZE)) return -2;
    QXT_WriteHeader(m_SendScratch.data, static_cast<uint32_t>(length));
    if (length > 0) std::memcpy(m_SendScratch.data + QXT_HEADER_SIZE, data, static_cast<size_t>(length));
    const int rc = SendTo(host, port, m_SendScratch.data, length + static_cast<int32_t>(QXT_HEADER_SIZE));
    return rc < 0 ? rc : length + static_cast<int32_t>(QXT_HEADER_SIZE);
}

namespace {

// Nothing is copied: the packet points into the caller's bytes. Moving cursor to end makes the
// next UnpackQXT call find nothing left.
bool YieldAll(const uint8_t*& cursor, const uint8_t* end, QXTPacket* packet) {
    packet->data = cursor;
    packet->length = static_cast<int32_t>(end - cursor);
    cursor = end;
    return true;
}

}  // namespace

// Meant to be called again with the same cursor and end until it returns false, which is when a
// cut-off tail gets stored. The packet may point into m_Partial, so it must be used before this
// socket unpacks another read.
bool zzSocket::UnpackQXT(const uint8_t*& cursor, const uint8_t*& end, QXTPacket* packet) {
    // Bytes held from an earlier read go in front of the new ones.
    if (m_PartialHeld > 0) {
        const int64_t added = end - cursor;
        const int64_t total = m_PartialHeld + added;
        // Checked before the copy, so held and new bytes together stay within the cap. Past it
        // both are dropped, since a stream cut in the middle has no packet boundary to resume
        // from.
        if (total > SOCKET_PARTIAL_LIMIT || !m_Partial.Reserve(total)) {
            g_RunnerConsole->Output(
                "WARNING: Discarding malformed data on socket %d - are you mixing raw/non-raw network APIs?\n", m_Id);
            m_PartialHeld = 0;
            cursor = end;
            return false;
        }
        if (added > 0) std::memcpy(m_Partial.data + m_PartialHeld, cursor, static_cast<size_t>(added));
        // These bytes are now part of [cursor, end). Left set, the count would put them in front
        // again on the next call.
        m_PartialHeld = 0;
        cursor = m_Partial.data;
        end = m_Partial.data + total;
    }
    const int64_t working = end - cursor;
    const bool stream = Socket_IsStreamKind(m_Kind);
    bool keep = false;
    if (m_pServer != nullptr && m_State == CLIENT_STATE_AWAIT_LOGIN) {
        // Just the login is cut off. Bytes behind it stay in the range and are judged by whatever
        // m_State holds at the next call.
        if (working >= QXT_LOGIN_SIZE) {
            packet->data = cursor;
            packet->length = QXT_LOGIN_SIZE;
            cursor += QXT_LOGIN_SIZE;
            return true;
        }
        keep = true;
    } else if (m_pServer != nullptr && m_State == CLIENT_STATE_AWAIT_UPGRADE) {
        if (working <= 0) return false;
        return YieldAll(cursor, end, packet);
    } else if (stream && m_Raw) {
        if (working <= 0) return false;
        return YieldAll(cursor, end, packet);
    } else if (working >= QXT_HEADER_SIZE) {
        const uint32_t word0 = QXT_ReadWord(cursor);
        const uint32_t word1 = QXT_ReadWord(cursor + 4);
        // Sizes in 64 bits: a header announcing 2^32 - 1 bytes cannot wrap.
        int64_t total = -1;
        int64_t payloadOffset = 0;
        if (word0 == QXT_DEBUG_MAGIC && word1 == QXT_DEBUG_WORD) {
            // Here the third word is the size of the whole packet, header included, and the offset
            // stays 0, so the receiver gets the header too.
            total = QXT_ReadWord(cursor + 8);
            // A debugger packet shorter than its own header would never move
            // the cursor: it is malformed.
            if (total < QXT_HEADER_SIZE) total = -1;
        } else if (word0 == QXT_PACKET_MAGIC && word1 == QXT_HEADER_SIZE) {
            // Here the third word counts the payload alone: 100 gives a total of 112, and the
            // packet handed out is the 100 bytes after the header.
            payloadOffset = QXT_HEADER_SIZE;
            total = QXT_HEADER_SIZE + static_cast<int64_t>(QXT_ReadWord(cursor + 8));
        }
        if (total < 0) {
            if (!stream) return YieldAll(cursor, end, packet);
            g_RunnerConsole->Output(
                "WARNING: Discarding malformed data on socket %d - are you mixing raw/non-raw network APIs?\n", m_Id);
            cursor = end;
            return false;
        }
        if (total <= working) {
            packet->data = cursor + payloadOffset;
            packet->length = static_cast<int32_t>(total - payloadOffset);
            cursor += total;
            return true;
        }
        if (stream && total > SOCKET_PARTIAL_LIMIT) {
            g_RunnerConsole->Output(
                "WARNING: Discarding malformed data on socket %d - are you mixing raw/non-raw network APIs?\n", m_Id);
            cursor = end;
            return false;
        }
        // The rest of a stream packet comes with a later read. A datagram's missing bytes never
        // will, so it is handed out whole below.
        keep = stream;
    } else {
        keep = stream;
    }
    if (!keep) {
        if (working <= 0) return false;
        return YieldAll(cursor, end, packet);
    }
    // Keep what is there for the next read.
    if (working > 0) {
        if (!m_Partial.Reserve(working)) {
            cursor = end;
            return false;
        }
        // The bytes may already lie in m_Partial, so source and target can overlap and memcpy
        // would not do. In that case Reserve has nothing to grow and cursor stays valid.
        std::memmove(m_Partial.data, cursor, static_cast<size_t>(working));
    }
    m_PartialHeld = working;
    cursor = end;
    return false;
}
