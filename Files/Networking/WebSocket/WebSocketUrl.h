#pragma once
// A ws:// or wss:// address: the secure flag, host, port and the path sent in
// the upgrade request.
#include <cstdint>
#include <string>

struct WebSocketUrl {
    int secure = 0;
    std::string host;
    uint16_t port = 80;
    std::string path = "/";
};

// Parses a WebSocket URL; a text without "://" takes secureByDefault. Throws
// std::runtime_error ("Invalid WebSocket URL '...'") for a text that is not one.
WebSocketUrl WebSocketUrl_Parse(const std::string& text, bool secureByDefault);
// The URL again, with the port only when it is not the scheme's default.
std::string WebSocketUrl_Format(const WebSocketUrl& url);
