#pragma once
// The client end of a WebSocket connection: the upgrade request and its
// answer, then messages in and out. The byte stream under it is the
// socket's plain descriptor (or, for wss, a TLS stream).
//
// Every call is one non-blocking step on the main thread, under
// "SocketMutex" held by the caller.
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Networking/WebSocket/WebSocketUrl.h"

class zzSocket;

class WebSocketClient {
public:
    virtual ~WebSocketClient() = default;
    // One step of the upgrade: 0 in progress, 1 done, 2 failed.
    virtual int DoHandshake() = 0;
    // Steps for up to timeoutMs (negative: no limit); the last step's result.
    virtual int Wait(int32_t timeoutMs) = 0;
    virtual bool Send(const void* data, int64_t length, bool text) = 0;
    // The next whole message; it stays valid until the next call.
    virtual bool ReceiveMessage(const uint8_t** data, int64_t* length, bool* text) = 0;
    virtual bool IsClosed() = 0;
};

class RawWebSocketClient : public WebSocketClient {
public:
    class Stream {
    public:
        virtual ~Stream() = default;
        // 0 in progress, 1 connected, 2 failed.
        virtual int Connect() = 0;
        virtual int Read(void* buffer, int32_t size) = 0;
        virtual bool HasData() = 0;
        virtual int Write(const void* data, int32_t length) = 0;
    };

    RawWebSocketClient(int32_t socketId, const WebSocketUrl& url, Stream* stream, const char* subProtocol);
    ~RawWebSocketClient() override;
    int DoHandshake() override;
    int Wait(int32_t timeoutMs) override;
    bool Send(const void* data, int64_t length, bool text) override;
    bool ReceiveMessage(const uint8_t** data, int64_t* length, bool* text) override;
    bool IsClosed() override { return m_Closed; }

private:
    int SendRequest();
    int ReadAnswer();
    // Reads once more into the input buffer; the bytes read.
    int ReadMore();
    void Queue(const void* data, int64_t length, uint8_t byte0);
    void Flush();
    // Handles whole frames; true when a message is complete.
    bool ParseFrames();
    void CloseOverLimit();

    int32_t m_SocketId;
    int m_Secure;
    std::string m_Host;
    uint16_t m_Port;
    std::string m_Path;
    Stream* m_Stream;
    bool m_StreamConnected = false;
    bool m_RequestSent = false;
    bool m_Upgraded = false;
    const char* m_SubProtocol;
    std::string m_ExpectedAccept;
    std::vector<uint8_t> m_Input;
    int64_t m_Fill = 0;
    std::vector<uint8_t> m_Message;
    bool m_Delivered = false;
    bool m_Text = false;
    bool m_Closed = false;
    std::vector<uint8_t> m_Output;
};

// The stream over the socket's own non-blocking descriptor.
class RawWebSocketClientPlaintextStream : public RawWebSocketClient::Stream {
public:
    explicit RawWebSocketClientPlaintextStream(zzSocket* socket) : m_Socket(socket) {}
    int Connect() override { return 1; }
    int Read(void* buffer, int32_t size) override;
    bool HasData() override;
    int Write(const void* data, int32_t length) override;

private:
    zzSocket* m_Socket;
};

struct ssl_st;
struct bio_st;

// TLS over the socket's non-blocking descriptor for wss. OpenSSL works on a
// pair of memory BIOs; the stream moves ciphertext between the descriptor
// and the pair itself, so no step ever blocks. The server's chain is
// verified against the system's trusted roots (SSL_CERT_FILE and
// SSL_CERT_DIR move them) and its certificate must name the host.
class RawWebSocketClientSSLStream : public RawWebSocketClient::Stream {
public:
    RawWebSocketClientSSLStream(zzSocket* socket, const std::string& host);
    ~RawWebSocketClientSSLStream() override;
    RawWebSocketClientSSLStream(const RawWebSocketClientSSLStream&) = delete;
    RawWebSocketClientSSLStream& operator=(const RawWebSocketClientSSLStream&) = delete;
    int Connect() override;
    int Read(void* buffer, int32_t size) override;
    bool HasData() override;
    int Write(const void* data, int32_t length) override;

private:
    int Begin();
    void Free();
    void PumpIn();
    void PumpOut();

    zzSocket* m_Socket;
    std::string m_Host;
    ssl_st* m_Ssl = nullptr;
    bio_st* m_SslSide = nullptr;
    bio_st* m_NetSide = nullptr;
    std::vector<uint8_t> m_In;
    int32_t m_InFill = 0;
    std::vector<uint8_t> m_Out;
    int32_t m_OutFill = 0;
    bool m_Started = false;
    bool m_HaveContext = false;
};
