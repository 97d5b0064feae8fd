/*
 * Keeps poll entries and their sockets in two parallel arrays, where one index below m_Count
 * describes one socket. Add fills the next slot, Poll asks the system about the used slots, and
 * IsReady reads the answers by index. An index from Find holds only until the next Remove.
 */
#include "Files/Networking/Sockets/PollSet.h"

#include "Files/Networking/Sockets/zzSocket.h"

bool PollSet::Add(zzSocket* socket, bool wantIn, bool wantOut, bool wantPri) {
    if (m_Count >= POLLSET_CAPACITY) return false;
    pollfd& entry = m_Entries[m_Count];
    entry.fd = socket->m_Descriptor;
    entry.events = static_cast<short>((wantIn ? POLLIN : 0) | (wantOut ? POLLOUT : 0) | (wantPri ? POLLPRI : 0));
    entry.revents = 0;
    m_Sockets[m_Count] = socket;
    ++m_Count;
    return true;
}

bool PollSet::Remove(zzSocket* socket) {
    const int32_t index = Find(socket);
    if (index < 0) return false;
    // The moved entry keeps its revents, so a loop that removes slot 2 must look at slot 2 again.
    --m_Count;
    m_Entries[index] = m_Entries[m_Count];
    m_Sockets[index] = m_Sockets[m_Count];
    return true;
}

int32_t PollSet::Find(const zzSocket* socket) const {
    for (int32_t i = 0; i < m_Count; ++i)
        if (m_Sockets[i] == socket) return i;
    return -1;
}

int PollSet::Poll(int timeoutMs) {
    for (int32_t i = 0; i < m_Count; ++i) m_Entries[i].revents = 0;
    return poll(m_Entries, static_cast<nfds_t>(m_Count), timeoutMs);
}

bool PollSet::IsReady(int32_t index, int which) const {
    if (index < 0 || index >= m_Count) return false;
    const short mask = which == 0 ? POLLIN : which == 1 ? POLLOUT : POLLPRI;
    // A peer that hung up or a descriptor in error reads as readable, so its
    // reader sees the end.
    const short extra = which == 0 ? (POLLHUP | POLLERR) : 0;
    return (m_Entries[index].revents & (mask | extra)) != 0;
}
