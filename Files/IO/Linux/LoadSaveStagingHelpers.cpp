/*
 * Runs pieces of work on threads that are started on first use, holding the caller back while too
 * many bytes are outstanding. Run queues a piece, Serve takes it and lowers the counts once it has
 * run, and Wait sleeps until no piece is pending. One lock guards the queue, counts and stop flag,
 * but not m_Started or m_Helpers, so Run must be called from one thread at a time.
 */
#include "Files/IO/Linux/LoadSaveStagingHelpers.h"
#include <system_error>
#include <utility>

FileStagingHelpers::FileStagingHelpers(size_t threads, size_t bytesInFlight)
    : m_Threads(threads), m_BytesInFlight(bytesInFlight) {}

FileStagingHelpers::~FileStagingHelpers() {
    Wait();
    {
        const std::lock_guard<std::mutex> hold(m_Lock);
        m_Stopping = true;
    }
    m_Changed.notify_all();
    for (std::thread& helper : m_Helpers) helper.join();
}

void FileStagingHelpers::Run(size_t bytes, std::function<void()> work) {
    if (!m_Started) {
        m_Started = true;
        for (size_t i = 0; i < m_Threads; ++i) {
            try {
                m_Helpers.emplace_back([this] { Serve(); });
            } catch (const std::system_error&) {
                break;  // the ones already started do all the work
            }
        }
    }
    if (m_Helpers.empty()) {
        work();
        return;
    }
    std::unique_lock<std::mutex> hold(m_Lock);
    // One piece is always let through, however large, or it would wait forever.
    m_Changed.wait(hold, [&] { return m_Pending == 0 || m_PendingBytes + bytes <= m_BytesInFlight; });
    m_Pieces.push_back({bytes, std::move(work)});
    ++m_Pending;
    m_PendingBytes += bytes;
    hold.unlock();
    // Helpers and callers sleep on the same condition, so waking just one could pick the wrong
    // sleeper.
    m_Changed.notify_all();
}

void FileStagingHelpers::Wait() {
    std::unique_lock<std::mutex> hold(m_Lock);
    m_Changed.wait(hold, [&] { return m_Pending == 0; });
}

void FileStagingHelpers::Serve() {
    std::unique_lock<std::mutex> hold(m_Lock);
    for (;;) {
        m_Changed.wait(hold, [&] { return m_Stopping || !m_Pieces.empty(); });
        if (m_Pieces.empty()) return;  // stopping, nothing left
        Piece piece = std::move(m_Pieces.front());
        m_Pieces.pop_front();
        hold.unlock();
        piece.work();
        piece.work = nullptr;  // what it holds goes before the caller is told
        hold.lock();
        --m_Pending;
        m_PendingBytes -= piece.bytes;
        m_Changed.notify_all();
    }
}
