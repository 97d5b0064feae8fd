#pragma once
// Process-wide networking settings, changed by network_set_config.
#include <cstdint>

// Milliseconds a synchronous connect, a background connect and each
// handshake step may take (default 50,000).
extern int32_t g_network_connect_timeout;
// Connects run in the background and end in a connect-result event.
extern bool g_network_async_connect;
