#pragma once
// A fixed table of 1024 poll entries with the socket of each, so servers
// never allocate per poll. Removing an entry moves the last one into its
// place.
#include <cstdint>

#include <poll.h>

class zzSocket;

constexpr int32_t POLLSET_CAPACITY = 1024;

class PollSet {
public:
    void Clear() { m_Count = 0; }
    // False when the set is full.
    bool Add(zzSocket* socket, bool wantIn, bool wantOut, bool wantPri);
    // False when the socket is not in the set.
    bool Remove(zzSocket* socket);
    int32_t Find(const zzSocket* socket) const;
    int Poll(int timeoutMs);
    // which: 0 readable, 1 writable, 2 priority data.
    bool IsReady(int32_t index, int which) const;
    int32_t Count() const { return m_Count; }
    zzSocket* Socket(int32_t index) const { return index >= 0 && index < m_Count ? m_Sockets[index] : nullptr; }

private:
    pollfd m_Entries[POLLSET_CAPACITY] = {};
    zzSocket* m_Sockets[POLLSET_CAPACITY] = {};
    int32_t m_Count = 0;
};
