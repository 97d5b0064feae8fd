/*
 * Keeps a single link to the wallpaper host alive and cuts its byte stream into JSON messages.
 * Wallpaper_Connect makes the link and starts the first connect; until then Wallpaper_Process does
 * nothing. Each later Process call first pings or reconnects when the tick is due, then gathers
 * received bytes in m_Pending and passes every completed frame to LiveWallpaper_HandleMessage.
 * Dropping the socket also empties m_Pending, so half a frame from one connection never runs into
 * the next.
 */
#include "Files/Extension/LiveWallpaper.h"

#include <cerrno>
#include <cstring>

#include <json-c/json.h>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Extension/Extension.h"
#include "Files/Networking/Sockets/NetworkSettings.h"
#include "Files/Networking/Sockets/zzSocket.h"
#include "Files/Support/Linux/Timing.h"

namespace {

constexpr const char* WALLPAPER_HOST = "127.0.0.1";
constexpr int32_t WALLPAPER_BUFFER = 65536;
// Declared as an array so that sizeof gives its length: 16 characters without the ending zero,
// which makes a frame of 20 bytes.
constexpr char WALLPAPER_PING[] = "{\"type\": \"ping\"}";

NetworkManager* g_WallpaperLink = nullptr;

// The caller must hold at least 4 bytes. Reading them as unsigned keeps values from 128 up from
// turning negative; 00 01 00 00 gives 256.
uint32_t WallpaperFrameLength(const std::string& bytes) {
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

}  // namespace

NetworkManager::~NetworkManager() { DropSocket(); }

// This may be called without a socket. m_LastTick is left alone, so Process does not reconnect
// before the next tick.
void NetworkManager::DropSocket() {
    delete m_Socket;
    m_Socket = nullptr;
    m_Pending.clear();
}

void NetworkManager::Connect() {
    if (m_Socket != nullptr) return;
    Net_InitInterfaceWatch();
    m_Socket = new zzSocket(eSocketType_tcp);
    m_Socket->AllocReceiveBuffer(WALLPAPER_BUFFER);
    m_Socket->Create();
    g_RunnerConsole->Output("Connecting to %s:%i...\n", WALLPAPER_HOST, WALLPAPER_PORT);
    // The setting is global and other sockets use it too, so it is forced on for this one connect,
    // which must not hold up the frame, and then put back.
    const bool async = g_network_async_connect;
    g_network_async_connect = true;
    const int rc = ConnectWrap(m_Socket, WALLPAPER_HOST, WALLPAPER_PORT);
    g_network_async_connect = async;
    // Only an immediate failure shows here; any other result leaves the socket in place. Dropping
    // it lets the next tick try again.
    if (rc < 0) {
        g_RunnerConsole->Output("Error connecting socket to %s:%i. Error code: %i, errno: %i!\n", WALLPAPER_HOST,
                                WALLPAPER_PORT, rc, errno);
        DropSocket();
    }
}

long NetworkManager::Send(const void* payload, uint32_t length) {
    if (m_Socket == nullptr) return -1;
    // Header and payload share one buffer and go out in one send. A length of 16 is written as 10
    // 00 00 00 in hexadecimal.
    std::string frame(4 + static_cast<size_t>(length), '\0');
    for (int i = 0; i < 4; ++i) frame[static_cast<size_t>(i)] = static_cast<char>(length >> (8 * i));
    if (length > 0) std::memcpy(frame.data() + 4, payload, length);
    const long sent = m_Socket->Send(frame.data(), frame.size());
    if (sent < 0) g_RunnerConsole->Output("Error sending packet. Error code: %i!\n", static_cast<int>(sent));
    return sent;
}

void NetworkManager::Process() {
    const int64_t now = Timing_Time();
    if (now - m_LastTick >= WALLPAPER_TICK_US) {
        // The time is noted before the work, so a failed connect is also retried only a full tick
        // later.
        m_LastTick = now;
        if (m_Socket == nullptr)
            Connect();
        else if (Send(WALLPAPER_PING, sizeof WALLPAPER_PING - 1) < 0)
            DropSocket();
    }
    // The tick above may just have dropped the socket or failed to make one, so it is tested
    // again.
    if (m_Socket == nullptr || m_Socket->BytesAvailable() <= 0) return;
    // Bounded: at most a few buffers a frame, so a flood cannot hold it.
    for (int round = 0; round < 64; ++round) {
        // With 64 rounds of 65536 bytes, one call takes in at most 4 MiB; the rest waits for the
        // next call.
        const long got = m_Socket->Recv(m_Socket->m_Receive.data, WALLPAPER_BUFFER, 0);
        g_RunnerConsole->Output("NetworkManager::Process, read %i bytes.\n", static_cast<int>(got));
        if (got <= 0) break;
        m_Pending.append(reinterpret_cast<const char*>(m_Socket->m_Receive.data), static_cast<size_t>(got));
        // The length can be read only once all 4 header bytes are there. One read may bring
        // several frames or part of one.
        while (m_Pending.size() > 3) {
            const uint32_t length = WallpaperFrameLength(m_Pending);
            // Tested before waiting for the rest, so that a huge announced length cannot make
            // m_Pending grow without end.
            if (length > WALLPAPER_FRAME_LIMIT) {
                g_RunnerConsole->Output("NetworkManager::Process, dropping a message of %u bytes.\n", length);
                m_Pending.clear();
                break;
            }
            if (m_Pending.size() < 4 + static_cast<size_t>(length)) break;
            // The payload is copied and its frame removed before the handler runs, so m_Pending
            // already starts at the next frame.
            const std::string payload = m_Pending.substr(4, length);
            m_Pending.erase(0, 4 + static_cast<size_t>(length));
            g_RunnerConsole->Output("NetworkManager::Process, processing message of %i bytes: %s.\n",
                                    static_cast<int>(length), payload.c_str());
            LiveWallpaper_HandleMessage(payload);
        }
        if (m_Socket->BytesAvailable() <= 0) break;
    }
}

void LiveWallpaper_HandleMessage(const std::string& text) {
    json_tokener* tokener = json_tokener_new();
    json_object* root = json_tokener_parse_ex(tokener, text.c_str(), static_cast<int>(text.size()));
    // The parse end must reach the end of the text as well, so "{}{}" is refused although its
    // first value parses. Both facts are read before the tokener is freed.
    const bool parsed =
        json_tokener_get_error(tokener) == json_tokener_success && json_tokener_get_parse_end(tokener) == text.size();
    json_tokener_free(tokener);
    if (!parsed) {
        json_object_put(root);
        ErrorHook_ReportText("JSON parse error of packet.");
        return;
    }
    // The text "null" parses without error to a null root, which fails this test and is reported
    // here.
    if (!json_object_is_type(root, json_type_object)) {
        json_object_put(root);
        ErrorHook_ReportText("Unsupported structure of packet.");
        return;
    }
    // Every type the host sends ("config_update", "config_reset",
    // "connected", "subscription_data") addresses wallpaper state this
    // platform does not keep, so a well-formed message has no effect.
    json_object_put(root);
}

NetworkManager* Wallpaper_Link() { return g_WallpaperLink; }

void Wallpaper_Connect() {
    if (g_WallpaperLink == nullptr) g_WallpaperLink = new NetworkManager();
    g_WallpaperLink->Connect();
}

void Wallpaper_Process() {
    if (g_WallpaperLink != nullptr) g_WallpaperLink->Process();
}
