#include "Files/IO/Linux/LoadSaveRetiredFiles.h"
#include "Files/Base/Console.h"
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// Threads removing at once: each removal mostly waits on the disk, which
// takes several requests at a time.
constexpr size_t kRetiredRemovers = 8;

// The threads end once nothing is left to remove, so a process that is not
// removing anything has none of them (a copy made by fork then starts
// threads of its own freely).
class RetiredRemovers {
public:
    // Ends with the process, after the last files handed over are removed.
    // What is still untold then stays so: the console may be gone.
    ~RetiredRemovers() {
        // A forked copy leaves the threads alone: they are not its own.
        if (m_Owner != getpid()) return;
        WaitForThreads();
        delete m_Threads;
    }

    void Add(std::vector<std::string> paths) {
        if (paths.empty()) return;
        const pid_t self = getpid();
        // A process made by fork has none of the threads and perhaps a lock
        // taken by one of them when it was copied: it keeps to itself.
        if (m_Owner != 0 && m_Owner != self) {
            for (const std::string& path : paths) File_RemoveTemporary(path);
            return;
        }
        TellUnremoved();
        std::unique_lock<std::mutex> hold(m_Lock);
        if (m_Owner == 0) {
            m_Owner = self;
            m_Threads = new std::vector<std::thread>;
        }
        // Queued first: a thread that finds nothing to do ends.
        for (std::string& path : paths) m_Paths.push_back(std::move(path));
        if (m_Running == 0) {
            JoinEnded();
            for (size_t i = 0; i < kRetiredRemovers; ++i) {
                try {
                    m_Threads->emplace_back([this] { Serve(); });
                    ++m_Running;
                } catch (const std::system_error&) {
                    break;
                }
            }
        }
        if (m_Running == 0) {
            std::deque<std::string> left;
            left.swap(m_Paths);
            hold.unlock();
            for (const std::string& path : left) File_RemoveTemporary(path);
            return;
        }
    }

    void Wait() {
        WaitForThreads();
        TellUnremoved();
    }

private:
    void WaitForThreads() {
        if (m_Owner != getpid()) return;
        std::unique_lock<std::mutex> hold(m_Lock);
        m_Changed.wait(hold, [&] { return m_Running == 0; });
        JoinEnded();
    }

    // The console is the calling thread's to write: the threads' failures
    // wait here for it.
    void TellUnremoved() {
        if (m_Owner != getpid()) return;
        std::vector<std::pair<std::string, int>> unremoved;
        {
            std::lock_guard<std::mutex> hold(m_Lock);
            unremoved.swap(m_Unremoved);
        }
        for (const auto& [path, error] : unremoved) File_TellUnremoved(path, error);
    }

    void Serve() {
        std::unique_lock<std::mutex> hold(m_Lock);
        while (!m_Paths.empty()) {
            std::string path = std::move(m_Paths.front());
            m_Paths.pop_front();
            hold.unlock();
            const int error = unlink(path.c_str()) == 0 ? 0 : errno;
            hold.lock();
            if (error != 0 && error != ENOENT) m_Unremoved.emplace_back(std::move(path), error);
        }
        --m_Running;
        m_Changed.notify_all();
    }

    // The threads that ended (none runs when this is called, lock held).
    void JoinEnded() {
        for (std::thread& thread : *m_Threads) thread.join();
        m_Threads->clear();
    }

    std::atomic<pid_t> m_Owner{0};  // the process that started the threads
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::deque<std::string> m_Paths;
    std::vector<std::pair<std::string, int>> m_Unremoved;  // paths the threads could not remove, errno
    size_t m_Running = 0;  // threads that have not ended
    std::vector<std::thread>* m_Threads = nullptr;  // the owner's, made with it
};

RetiredRemovers s_retiredRemovers;

}  // namespace

void File_RemoveRetired(std::vector<std::string> paths) { s_retiredRemovers.Add(std::move(paths)); }

void File_WaitForRetiredRemoved() { s_retiredRemovers.Wait(); }

void File_RemoveTemporary(const std::string& path) {
    if (unlink(path.c_str()) != 0) File_TellUnremoved(path, errno);
}

void File_TellUnremoved(const std::string& path, int error) {
    if (error == ENOENT) return;
    g_RunnerConsole->Output("Failed to remove temporary file %s: %s\n", path.c_str(), std::strerror(error));
}
