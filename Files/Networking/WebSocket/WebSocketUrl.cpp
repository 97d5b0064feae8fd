// WebSocket URLs: "ws://host[:port][/path]", "wss://..." or, without a
// scheme, "host[:port][/path]" whose security the socket's kind decides.
#include "Files/Networking/WebSocket/WebSocketUrl.h"

#include <cctype>
#include <stdexcept>

WebSocketUrl WebSocketUrl_Parse(const std::string& text, bool secureByDefault) {
    const auto invalid = [&text]() { return std::runtime_error("Invalid WebSocket URL '" + text + "'"); };
    WebSocketUrl url;
    size_t at = 0;
    const size_t scheme = text.find("://");
    if (scheme != std::string::npos) {
        const std::string name = text.substr(0, scheme);
        if (name == "ws")
            url.secure = 0;
        else if (name == "wss")
            url.secure = 1;
        else
            throw invalid();
        at = scheme + 3;
        while (at < text.size() && text[at] == '/') ++at;
    } else {
        url.secure = secureByDefault ? 1 : 0;
    }
    const size_t hostEnd = text.find_first_of(":/", at);
    url.host = text.substr(at, hostEnd == std::string::npos ? std::string::npos : hostEnd - at);
    if (url.host.empty()) throw invalid();
    at = hostEnd == std::string::npos ? text.size() : hostEnd;
    if (at < text.size() && text[at] == ':') {
        ++at;
        if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) throw invalid();
        uint32_t port = 0;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            port = port * 10 + static_cast<uint32_t>(text[at] - '0');
            // Checked after every digit, so port stays small enough that the next multiplication
            // cannot overflow, however many digits follow.
            if (port > 65535) throw invalid();
            ++at;
        }
        url.port = static_cast<uint16_t>(port);
    } else {
        url.port = url.secure ? 443 : 80;
    }
    if (at == text.size()) {
        url.path = "/";
    } else {
        // Only a slash may follow the port: "host:80x" is refused.
        if (text[at] != '/') throw invalid();
        url.path = text.substr(at);
    }
    return url;
}

std::string WebSocketUrl_Format(const WebSocketUrl& url) {
    std::string text = url.secure ? "wss://" : "ws://";
    text += url.host;
    // The default depends on the scheme: 443 is left out for wss but written for ws, so parsing
    // the result gives the same port.
    if (url.port != (url.secure ? 443 : 80)) text += ":" + std::to_string(url.port);
    return text + url.path;
}
