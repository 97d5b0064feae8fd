#pragma once
// A few helper threads that write files handed to them while the caller goes
// on preparing the next ones: creating a file in the file system's log,
// writing it and starting its write-back mostly wait on the kernel, so a
// writer of many small files overlaps them with its own work (reading and
// inflating an archive's entries, checking their names).
//
// The caller owns what each piece of work writes its result into; Wait
// returns once every piece handed over has run, and what they wrote is then
// visible to the caller.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class FileStagingHelpers {
public:
    // bytesInFlight bounds the bytes handed over and not yet written, so a
    // fast reader cannot pile up an archive's worth of entries in memory.
    FileStagingHelpers(size_t threads, size_t bytesInFlight);
    // Waits for the work handed over, then stops the helpers.
    ~FileStagingHelpers();
    FileStagingHelpers(const FileStagingHelpers&) = delete;
    FileStagingHelpers& operator=(const FileStagingHelpers&) = delete;

    // Runs work on a helper, first waiting while more than the bound is in
    // flight. The helpers start with the first piece; when none can be
    // started, the work runs here, before Run returns.
    void Run(size_t bytes, std::function<void()> work);
    // Returns once every piece handed over has run.
    void Wait();

private:
    struct Piece {
        size_t bytes;
        std::function<void()> work;
    };
    void Serve();

    const size_t m_Threads;
    const size_t m_BytesInFlight;
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::deque<Piece> m_Pieces;
    size_t m_Pending = 0;        // pieces handed over and not finished
    size_t m_PendingBytes = 0;   // their bytes
    bool m_Stopping = false;
    bool m_Started = false;
    std::vector<std::thread> m_Helpers;
};
