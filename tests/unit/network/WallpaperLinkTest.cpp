// The live-wallpaper link against a Python host on the loopback port it
// expects: frames joined and split across reads, messages that are not
// JSON objects, an announced length past the limit, the ping, and the
// reconnect once the host has gone.
#include "NetTestSupport.h"

#include <string>
#include <vector>

#include <unistd.h>

#include "Files/Base/ErrorHook.h"
#include "Files/Extension/Extension.h"
#include "Files/Extension/LiveWallpaper.h"

namespace {

std::vector<std::string> g_WallpaperReports;
void RecordWallpaperReport(const char* text) { g_WallpaperReports.emplace_back(text); }

using WallpaperLinkTest = NetworkTest;

TEST_F(WallpaperLinkTest, HandlesEveryWholeFrameOnceAndPingsEveryTenSeconds) {
    Peer host({"python3", PeerScript("wallpaper_host.py")});
    ASSERT_EQ(host.ReadLine(), "READY");
    const ErrorHookFunction previous = ErrorHook_Installed();
    g_WallpaperReports.clear();
    ErrorHook_Install(RecordWallpaperReport);
    {
        NetworkManager link;
        // The first frame connects at once (its tick is due).
        link.Process();
        ASSERT_TRUE(link.Connected()) << TakeLog();
        EXPECT_EQ(host.ReadLine(), "connected");
        std::string log;
        // Bounded: the host sends for about 1.5 s; the ping is due at 10 s.
        for (int i = 0; i < 1300 && log.find("subscription_data") == std::string::npos; ++i) {
            link.Process();
            log += TakeLog();
            usleep(10 * 1000);
        }
        EXPECT_EQ(host.ReadLine(), "sent");
        const char* handled[] = {
            "processing message of 21 bytes: {\"type\": \"connected\"}.\n",
            "processing message of 25 bytes: {\"type\": \"config_update\"}.\n",
            "processing message of 41 bytes: {\"type\": \"config_reset\", \"value\": [1, 2]}.\n",
            "processing message of 8 bytes: not json.\n",
            "processing message of 6 bytes: [1, 2].\n",
            "processing message of 0 bytes: .\n",
            "dropping a message of 4294967295 bytes.\n",
            "processing message of 42 bytes: {\"type\": \"subscription_data\", \"value\": {}}.\n",
        };
        size_t at = 0;
        for (const char* line : handled) {
            SCOPED_TRACE(line);
            const size_t found = log.find(line, at);
            ASSERT_NE(found, std::string::npos) << log;
            // Each once, in order.
            EXPECT_EQ(log.find(line, found + 1), std::string::npos);
            at = found;
        }
        // Not JSON, not an object, empty: reported; the rest say nothing.
        EXPECT_EQ(g_WallpaperReports, (std::vector<std::string>{"JSON parse error of packet.",
                                                                "Unsupported structure of packet.",
                                                                "JSON parse error of packet."}));
        // The ping goes out once the 10 s tick comes round, byte for byte.
        for (int i = 0; i < 1200 && i * 10 < 11000; ++i) {
            link.Process();
            usleep(10 * 1000);
        }
        EXPECT_EQ(host.ReadLine(), "frame 16 {\"type\": \"ping\"}");
        EXPECT_EQ(host.ReadLine(), "DONE");
    }
    ErrorHook_Install(previous);
}

TEST_F(WallpaperLinkTest, ConnectsAgainAfterTheHostHangsUp) {
    Peer host({"python3", PeerScript("wallpaper_host.py"), "reconnect"});
    ASSERT_EQ(host.ReadLine(), "READY");
    NetworkManager link;
    link.Process();
    ASSERT_TRUE(link.Connected()) << TakeLog();
    EXPECT_EQ(host.ReadLine(), "connected");
    // The host is gone: a later tick's ping fails and drops the socket, and
    // the tick after that connects again (10 s apart: about 30 s in all).
    std::string line;
    for (int i = 0; i < 4500 && line.empty(); ++i) {
        link.Process();
        TakeLog();
        line = host.ReadLine(10);
    }
    EXPECT_EQ(line, "connected again");
    EXPECT_EQ(host.Wait(), 0);
}

TEST_F(WallpaperLinkTest, TheWallpaperBuiltinsOnlySayTheyAreNotSupported) {
    Wallpaper_RegisterBuiltins();
    for (const char* name : {"wallpaper_set_config", "wallpaper_set_subscriptions"}) {
        SCOPED_TRACE(name);
        Call(name, {Str("{}")});
        EXPECT_EQ(TakeLog(), "LiveWallpaper is not supported on the current platform!\n");
        EXPECT_FALSE(errors.Reported());
    }
}

}  // namespace
