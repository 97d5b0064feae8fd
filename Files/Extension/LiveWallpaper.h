#pragma once
// The link to the live-wallpaper host in -wallpaper mode: a TCP connection
// to the host on the loopback interface, port 38183, carrying frames of a
// little-endian u32 length and that many bytes of JSON. The runner pings
// every 10 s (reconnecting then when the link is gone) and reads the host's
// messages once a frame. This platform keeps no wallpaper configuration or
// subscription data, so messages are read, logged and checked, and have no
// further effect. Main thread only; nothing waits.
#include <cstdint>
#include <string>

class zzSocket;

constexpr int32_t WALLPAPER_PORT = 38183;
constexpr int64_t WALLPAPER_TICK_US = 10'000'000;
// A frame announcing more than this is not waited for: the link drops what
// it holds and reads on.
constexpr uint32_t WALLPAPER_FRAME_LIMIT = 1024 * 1024;

class NetworkManager {
public:
    NetworkManager() = default;
    ~NetworkManager();
    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;
    // Starts a background connect when there is no socket.
    void Connect();
    // Sends one frame; the send's result, -1 without a socket.
    long Send(const void* payload, uint32_t length);
    // The frame's work: the tick (connect or ping), then every whole frame read.
    void Process();
    bool Connected() const { return m_Socket != nullptr; }

private:
    void DropSocket();

    zzSocket* m_Socket = nullptr;
    int64_t m_LastTick = 0;
    // Bytes of a frame not yet whole, kept for the next call.
    std::string m_Pending;
};

// One message's payload text.
void LiveWallpaper_HandleMessage(const std::string& text);
// The process's link, made by Wallpaper_Connect; null outside wallpaper mode.
NetworkManager* Wallpaper_Link();
