// RawWebSocketClientSSLStream: one process-wide client context, then per
// stream a TLS connection over a BIO pair, its handshake with the host-name
// check, and the ciphertext pumps between the pair and the descriptor.
#include <cinttypes>
#include <cstring>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "Files/Base/Console.h"
#include "Files/Networking/Sockets/NetworkSettings.h"
#include "Files/Networking/Sockets/zzSocket.h"
#include "Files/Networking/WebSocket/CertCheckHost.h"
#include "Files/Networking/WebSocket/WebSocketClient.h"
#include "Files/Support/Linux/Timing.h"

namespace {

constexpr int32_t SSL_BUFFER_SIZE = 64 * 1024;

SSL_CTX* g_SslContext = nullptr;
int g_SslContextUsers = 0;

void PrintSslErrors() {
    char line[256];
    while (const unsigned long error = ERR_get_error()) {
        ERR_error_string_n(error, line, sizeof line);
        g_RunnerConsole->Output("%s\n", line);
    }
}

// A reference on the shared context, made when nobody holds one; false
// (logged) when it cannot be made.
bool AcquireSslContext() {
    if (g_SslContext == nullptr) {
        OPENSSL_init_ssl(0, nullptr);
        g_SslContext = SSL_CTX_new(TLS_client_method());
        if (g_SslContext == nullptr || SSL_CTX_set_default_verify_paths(g_SslContext) != 1) {
            g_RunnerConsole->Output("Unable to create SSL_CTX.\n");
            PrintSslErrors();
            SSL_CTX_free(g_SslContext);
            g_SslContext = nullptr;
            return false;
        }
    }
    ++g_SslContextUsers;
    return true;
}

void ReleaseSslContext() {
    if (--g_SslContextUsers > 0) return;
    SSL_CTX_free(g_SslContext);
    g_SslContext = nullptr;
}

}  // namespace

RawWebSocketClientSSLStream::RawWebSocketClientSSLStream(zzSocket* socket, const std::string& host)
    : m_Socket(socket), m_Host(host) {
    m_HaveContext = AcquireSslContext();
}

RawWebSocketClientSSLStream::~RawWebSocketClientSSLStream() {
    Free();
    if (m_HaveContext) ReleaseSslContext();
}

void RawWebSocketClientSSLStream::Free() {
    // The connection owns its side of the pair once it is set as its BIO.
    if (m_Ssl != nullptr)
        SSL_free(m_Ssl);
    else
        BIO_free(m_SslSide);
    BIO_free(m_NetSide);
    m_Ssl = nullptr;
    m_SslSide = nullptr;
    m_NetSide = nullptr;
}

int RawWebSocketClientSSLStream::Begin() {
    m_Started = true;
    if (!m_HaveContext) return 2;
    m_Ssl = SSL_new(g_SslContext);
    if (m_Ssl == nullptr) {
        g_RunnerConsole->Output("Socket(%d): Unable to create SSL instance.\n", m_Socket->m_Id);
        return 2;
    }
    if (SSL_set_tlsext_host_name(m_Ssl, m_Host.c_str()) != 1) {
        g_RunnerConsole->Output("Socket(%d): Unable to set SSL connection hostname.\n", m_Socket->m_Id);
        Free();
        return 2;
    }
    SSL_set_verify(m_Ssl, SSL_VERIFY_PEER, nullptr);
    SSL_set_mode(m_Ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (BIO_new_bio_pair(&m_SslSide, SSL_BUFFER_SIZE, &m_NetSide, SSL_BUFFER_SIZE) != 1) {
        g_RunnerConsole->Output("Socket(%d): Unable to create BIO pair for SSL connection.\n", m_Socket->m_Id);
        Free();
        return 2;
    }
    SSL_set_bio(m_Ssl, m_SslSide, m_SslSide);
    m_In.assign(SSL_BUFFER_SIZE, 0);
    m_Out.assign(SSL_BUFFER_SIZE, 0);
    return 0;
}

int RawWebSocketClientSSLStream::Connect() {
    if (m_Started && m_Ssl == nullptr) return 2;
    // The handshake is one stage of the connect: its time-out counts from
    // the connect's start, so the TLS stage is what reports a stall in it,
    // also one whose time ran out before the stage began.
    const int64_t now = Timing_Time();
    if (now - m_Socket->m_ConnectStart > static_cast<int64_t>(g_network_connect_timeout) * 1000) {
        g_RunnerConsole->Output("Socket(%d): SSL handshake expired (start=%" PRId64 ", now=%" PRId64 ").\n",
                                m_Socket->m_Id, m_Socket->m_ConnectStart, now);
        m_Started = true;
        Free();
        return 2;
    }
    if (!m_Started) return Begin();
    PumpIn();
    ERR_clear_error();
    const int rc = SSL_connect(m_Ssl);
    if (rc == 1) {
        X509* certificate = SSL_get1_peer_certificate(m_Ssl);
        if (certificate == nullptr) {
            g_RunnerConsole->Output("Socket(%d): No SSL certificate provided by server.\n", m_Socket->m_Id);
            Free();
            return 2;
        }
        const int check = Cert_CheckHost(m_Host.c_str(), certificate);
        X509_free(certificate);
        if (check != CERT_HOST_MATCH) {
            g_RunnerConsole->Output("Socket(%d): Server certificate did not match hostname.\n", m_Socket->m_Id);
            Free();
            return 2;
        }
        PumpOut();
        return 1;
    }
    const int error = SSL_get_error(m_Ssl, rc);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
        PumpOut();
        return 0;
    }
    g_RunnerConsole->Output("Socket(%d): SSL handshake failed.\n", m_Socket->m_Id);
    PrintSslErrors();
    Free();
    return 2;
}

int RawWebSocketClientSSLStream::Read(void* buffer, int32_t size) {
    if (m_Ssl == nullptr) {
        g_RunnerConsole->Output("RawWebSocketClientSSLStream::Read() called with null m_ssl - connection not ready?\n");
        return -1;
    }
    PumpIn();
    const int got = SSL_read(m_Ssl, buffer, size);
    // Reading may have to answer the server (a key update): send it on.
    PumpOut();
    return got;
}

bool RawWebSocketClientSSLStream::HasData() {
    if (m_Ssl == nullptr) return false;
    // Ciphertext the descriptor could not take at the last write goes on
    // here, the one call every frame makes, or a large message would wait
    // for the next write.
    PumpOut();
    PumpIn();
    if (SSL_pending(m_Ssl) > 0) return true;
    char probe[4];
    SSL_peek(m_Ssl, probe, sizeof probe);
    return SSL_pending(m_Ssl) > 0;
}

int RawWebSocketClientSSLStream::Write(const void* data, int32_t length) {
    if (m_Ssl == nullptr) return -1;
    PumpOut();
    const int written = SSL_write(m_Ssl, data, length);
    if (written > 0) PumpOut();
    return written;
}

void RawWebSocketClientSSLStream::PumpIn() {
    // Bounded: each round reads what the descriptor holds and hands it on.
    for (int round = 0; round < 64; ++round) {
        while (m_InFill < SSL_BUFFER_SIZE && m_Socket->BytesAvailable() > 0) {
            const long got = m_Socket->Recv(m_In.data() + m_InFill, static_cast<size_t>(SSL_BUFFER_SIZE - m_InFill), 0);
            if (got <= 0) break;
            m_InFill += static_cast<int32_t>(got);
        }
        if (m_InFill == 0) return;
        const int taken = BIO_write(m_NetSide, m_In.data(), m_InFill);
        if (taken <= 0) return;
        std::memmove(m_In.data(), m_In.data() + taken, static_cast<size_t>(m_InFill - taken));
        m_InFill -= taken;
    }
}

void RawWebSocketClientSSLStream::PumpOut() {
    for (int round = 0; round < 64; ++round) {
        while (m_OutFill < SSL_BUFFER_SIZE) {
            const int got = BIO_read(m_NetSide, m_Out.data() + m_OutFill, SSL_BUFFER_SIZE - m_OutFill);
            if (got <= 0) break;
            m_OutFill += got;
        }
        if (m_OutFill == 0) return;
        const long sent = m_Socket->Send(m_Out.data(), static_cast<size_t>(m_OutFill));
        if (sent <= 0) return;
        std::memmove(m_Out.data(), m_Out.data() + sent, static_cast<size_t>(m_OutFill - sent));
        m_OutFill -= static_cast<int32_t>(sent);
    }
}
