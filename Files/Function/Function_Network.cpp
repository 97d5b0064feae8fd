// The seventeen network built-ins. Sockets and servers are socket-table
// indices; every built-in that touches a slot holds "SocketMutex", and each
// stores its default result before anything can fail.
#include <cstring>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Networking/Networking.h"
#include "Files/Networking/SocketTable.h"
#include "Files/Networking/Sockets/NetworkSettings.h"
#include "Files/Networking/Sockets/zzSocket.h"
#include "Files/Networking/ReliableUdp.h"
#include "Files/Networking/WebSocketLayer.h"
#include "Files/Networking/zzServer.h"

namespace {

// Turns script arguments into calls on the sockets and servers kept in a shared slot table, and
// turns their return codes into script results. Creating yields a slot index, which the connect,
// send, timeout and configuration routines look up again under a SocketLock. Paired built-ins
// share one body and differ in flags: raw or not, async or not, framed or not. The raw flag stored
// on a socket at connect time is what the later sends compare themselves with.
// Network_RegisterBuiltins comes last and ties the routines to their script names.
constexpr int32_t kMaxServerClients = 1014;

void SetResult(RValue& result, double value) { RValue_InitReal(&result, value); }

// The buffer a handle argument names, or null, without a report.
IBuffer* QuietBuffer(RValue* args, int index) { return Buffer_Get(Arg_GetRefTyped(args, index, REFKIND_BUFFER, true)); }

// At most the buffer's bytes: a size beyond them is cut to them.
int32_t BoundedSize(const IBuffer* buffer, int32_t size) {
    // With a 64-byte buffer, a size of 100 gives 64, 10 stays 10 and -5 gives 0, so the sends can
    // pass the answer on without reading past the data.
    if (size < 0) return 0;
    return size < buffer->m_Size ? size : buffer->m_Size;
}

// The socket's slot, or -1 after the error a failed make reports.
double CreatedSocket(int32_t slot) {
    // The negative codes end here: two of them have a message of their own, any other is silent,
    // and the script sees -1 for them all. Slot 0 is a valid answer, so callers must test for
    // below 0 and not for 0.
    if (slot == SOCKET_CREATE_BLUETOOTH) RuntimeError_Report("Error: Bluetooth not yet implemented");
    if (slot == SOCKET_CREATE_TABLE_FULL) RuntimeError_Report("Cannot allocate any more sockets");
    return slot < 0 ? -1 : slot;
}

void F_NetworkCreateSocket(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // The default goes in first because Arg_GetInt32 and the creation run after it; if either
    // leaves early, the script still reads -1.
    SetResult(result, -1);
    SetResult(result, CreatedSocket(Socket_Create(Arg_GetInt32(args, 0), std::nullopt)));
}

void F_NetworkCreateSocketExt(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SetResult(result, -1);
    const int32_t kind = Arg_GetInt32(args, 0);
    const int32_t port = Arg_GetInt32(args, 1);
    SetResult(result, CreatedSocket(Socket_Create(kind, port)));
}

// The argument checks run before the lock and the slot allocation, so a refused call has nothing
// to give back. From the allocation on, each failure path must release what it took, and the
// result stays -1 until the server is fully in place.
void CreateServer(RValue& result, RValue* args, bool raw) {
    SetResult(result, -1);
    const int32_t kind = Arg_GetInt32(args, 0);
    const int32_t port = Arg_GetInt32(args, 1);
    const int32_t maxClients = Arg_GetInt32(args, 2);
    // Counts from 1 to 1014 pass this check and the next one; 0 and 1015 are refused.
    if (maxClients > kMaxServerClients) {
        RuntimeError_Report("Maximum number of clients for server must be less than %d on this platform",
                            kMaxServerClients);
        return;
    }
    if (maxClients < 1) {
        RuntimeError_Report("Maximum number of clients for server cannot be less than 1");
        return;
    }
    if (kind == eSocketType_wss) {
        RuntimeError_Report("Error: WSS not yet implemented");
        return;
    }
    if (kind == eSocketType_bluetooth) {
        RuntimeError_Report("Error: Bluetooth not yet implemented");
        return;
    }
    // Held to the end of the routine, so the allocated slot is not seen by other lock holders
    // before its server pointer is set.
    SocketLock lock;
    const int32_t slot = Socket_AllocSlot();
    if (slot < 0) {
        RuntimeError_Report("Cannot allocate anymore sockets");
        return;
    }
    auto* server = new zzServer(raw);
    // A port outside 0..65535 cannot be bound: it fails as a bind does.
    const int rc = port < 0 || port > 65535 ? (g_RunnerConsole->Output("cannot bind port "), -1)
                                            : server->Start(kind, port, maxClients);
    // The slot does not point at the server yet, so deleting it leaves no stale pointer in the
    // table. The slot itself must still go back, or failed starts would use the table up.
    if (rc != 0) {
        server->Close();
        delete server;
        FreeSocket(slot);
        return;
    }
    // The id is set before the pointer is stored, so a server reached through the table already
    // knows its slot. The lookup is used without a null check: it relies on Socket_AllocSlot
    // having marked the slot as in use.
    server->SetId(slot);
    Socket_SlotInUse(slot)->server = server;
    SetResult(result, slot);
}

void F_NetworkCreateServer(RValue& result, CInstance*, CInstance*, int, RValue* args) { CreateServer(result, args, false); }
void F_NetworkCreateServerRaw(RValue& result, CInstance*, CInstance*, int, RValue* args) { CreateServer(result, args, true); }

// The socket a connect built-in names, or null after "Illegal socket index".
zzSocket* ConnectTarget(RValue* args) {
    // Call it with the lock held and keep holding it while the socket is used. A slot in use
    // without a socket of its own is refused like an index that names nothing.
    SocketSlot* slot = Socket_SlotInUse(Arg_GetInt32(args, 0));
    if (slot == nullptr || slot->socket == nullptr) {
        RuntimeError_Report("Illegal socket index");
        return nullptr;
    }
    return slot->socket;
}

bool ValidPort(int32_t port) { return port >= 0 && port <= 65535; }

// The async setting forced on for one call and restored after it.
class AsyncConnectScope {
public:
    // Saves the old value and not a fixed false, since network_set_config may have turned the
    // setting on. Because the destructor restores it, a return or an exception during the connect
    // cannot leave it changed.
    AsyncConnectScope() : m_saved(g_network_async_connect) { g_network_async_connect = true; }
    ~AsyncConnectScope() { g_network_async_connect = m_saved; }
    // Copying is forbidden because a second destructor would write the saved value back once more,
    // at a later time.
    AsyncConnectScope(const AsyncConnectScope&) = delete;
    AsyncConnectScope& operator=(const AsyncConnectScope&) = delete;

private:
    bool m_saved;
};

// Illegal calls answer -1: 0 would read as a connection made.
void ConnectBuiltin(RValue& result, int argc, RValue* args, bool raw, bool async) {
    // The synchronous default is 0, so each refusal below has to store -1 itself; a new early
    // return that forgets this would report success.
    SetResult(result, async ? -1 : 0);
    if (argc != 3) {
        RuntimeError_Report("Illegal argument count");
        SetResult(result, -1);
        return;
    }
    Net_InitInterfaceWatch();
    SocketLock lock;
    zzSocket* socket = ConnectTarget(args);
    if (socket == nullptr) {
        SetResult(result, -1);
        return;
    }
    const char* host = Arg_GetString(args, 1);
    const int32_t port = Arg_GetInt32(args, 2);
    if (!ValidPort(port)) {
        // A bad port is a console line and a -1, not a runtime error, so the script runs on. The
        // host may be null here and is replaced for the %s.
        g_RunnerConsole->Output("Socket(%d): Connection to %s failed: port %d is out of range\n", socket->m_Id,
                                host != nullptr ? host : "", port);
        SetResult(result, -1);
        return;
    }
    // Stored before connecting and kept even if the connect fails. The send built-ins read it to
    // warn about mixing raw and non-raw calls.
    socket->m_Raw = raw;
    if (async) {
        // The scope lasts through the Connect call on the next line and ends with this block. An
        // async call answers with the socket's id and not the return code: for socket 5, rc 0
        // gives 5 and any other rc gives -1.
        AsyncConnectScope scope;
        const int rc = socket->Connect(host, port, !raw);
        SetResult(result, rc == 0 ? socket->m_Id : -1);
        return;
    }
    // Only a synchronous raw connect on a non-WebSocket kind takes this route. A raw WebSocket
    // falls through to Connect, with false as its last argument.
    if (raw && !Socket_IsWebSocketKind(socket->m_Kind)) {
        SetResult(result, ConnectWrap(socket, host, port));
        return;
    }
    SetResult(result, socket->Connect(host, port, !raw));
}

void F_NetworkConnect(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    ConnectBuiltin(result, argc, args, false, false);
}
void F_NetworkConnectAsync(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    ConnectBuiltin(result, argc, args, false, true);
}
void F_NetworkConnectRaw(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    ConnectBuiltin(result, argc, args, true, false);
}
void F_NetworkConnectRawAsync(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    ConnectBuiltin(result, argc, args, true, true);
}

void F_NetworkSendPacket(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SetResult(result, -1);
    SocketLock lock;
    zzSocket* socket = Socket_SlotSocket(Arg_GetInt32(args, 0));
    IBuffer* buffer = QuietBuffer(args, 1);
    // A missing socket or buffer gives -1 with no report.
    if (socket == nullptr || buffer == nullptr) return;
    const int32_t size = BoundedSize(buffer, Arg_GetInt32(args, 2));
    // Only a warning: the packet is still sent. Kinds that are not streams are not checked.
    if (socket->m_Raw && Socket_IsStreamKind(socket->m_Kind))
        g_RunnerConsole->Output(
            "WARNING: network_send_packet() called on RAW socket - you appear to be mixing raw/non-raw APIs.\n");
    // WebSocket kinds go out through SendWebSocket, not SendPacket. The third argument is true
    // here and false in network_send_raw, which keeps the two forms apart.
    if (Socket_IsWebSocketKind(socket->m_Kind)) {
        SetResult(result, socket->SendWebSocket(buffer->m_pData, size, true, false));
        return;
    }
    SetResult(result, static_cast<double>(socket->SendPacket(buffer->m_pData, size)));
}

void F_NetworkSendRaw(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    SetResult(result, -1);
    if (!Arg_CheckCount(argc, 3, 4, "Illegal argument count")) return;
    const int32_t options = argc >= 4 ? Arg_GetInt32(args, 3) : 0;
    // The options are two bits, 1 for binary and 2 for text. Having both set is caught before the
    // range check, which would let 3 through, so it gets its own message.
    if (options == 3) {
        RuntimeError_Report("network_send_raw() - Invalid combined use of network_send_binary and network_send_text");
        return;
    }
    if (options < 0 || options > 3) {
        RuntimeError_Report("network_send_raw() - Invalid 'options' parameter");
        return;
    }
    SocketLock lock;
    zzSocket* socket = Socket_SlotSocket(Arg_GetInt32(args, 0));
    IBuffer* buffer = QuietBuffer(args, 1);
    if (socket == nullptr || buffer == nullptr) return;
    const int32_t size = BoundedSize(buffer, Arg_GetInt32(args, 2));
    if (!socket->m_Raw && Socket_IsStreamKind(socket->m_Kind))
        g_RunnerConsole->Output(
            "WARNING: network_send_raw() called on NON-RAW socket - you appear to be mixing raw/non-raw APIs.\n");
    if (Socket_IsWebSocketKind(socket->m_Kind)) {
        // Options 2 passes true for text; 0 and 1 both pass false, so binary is also what a call
        // without options gets.
        SetResult(result, socket->SendWebSocket(buffer->m_pData, size, false, (options & 2) != 0));
        return;
    }
    // The options mean something to WebSocket kinds only, and the kind is known only after the
    // lookup, so this refusal comes late. Past both checks options is 0.
    if ((options & 1) != 0) {
        RuntimeError_Report("network_send_raw() - Invalid use of network_send_binary option with non-WebSocket socket");
        return;
    }
    if ((options & 2) != 0) {
        RuntimeError_Report("network_send_raw() - Invalid use of network_send_text option with non-WebSocket socket");
        return;
    }
    SetResult(result, static_cast<double>(socket->Send(buffer->m_pData, static_cast<size_t>(size))));
}

// Takes socket, host, port, buffer and size, in that order. A missing slot, socket, buffer or
// host, or a port out of range, leaves -1 without a report.
void SendUdp(RValue& result, RValue* args, bool framed) {
    SetResult(result, -1);
    SocketLock lock;
    const int32_t index = Arg_GetInt32(args, 0);
    SocketSlot* slot = Socket_SlotInUse(index);
    zzSocket* socket = Socket_SlotSocket(index);
    IBuffer* buffer = QuietBuffer(args, 3);
    if (slot == nullptr || socket == nullptr || buffer == nullptr) return;
    const char* host = Arg_GetString(args, 1);
    const int32_t port = Arg_GetInt32(args, 2);
    const int32_t size = BoundedSize(buffer, Arg_GetInt32(args, 4));
    if (host == nullptr || !ValidPort(port)) return;
    // The reliable route needs all three: the framed form, a slot that holds no server, and a
    // socket with reliable UDP turned on. The raw form therefore skips it even on a reliable
    // socket.
    if (framed && slot->server == nullptr && socket->m_ReliableUdp)
        SetResult(result, RELY_SendReliable(socket, host, port, buffer->m_pData, size));
    else
        SetResult(result, socket->SendDatagram(host, port, buffer->m_pData, size, framed));
}

void F_NetworkSendUdp(RValue& result, CInstance*, CInstance*, int, RValue* args) { SendUdp(result, args, true); }
void F_NetworkSendUdpRaw(RValue& result, CInstance*, CInstance*, int, RValue* args) { SendUdp(result, args, false); }

void F_NetworkSendBroadcast(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    SetResult(result, -1);
    if (!Arg_CheckCount(argc, 4, 4, "Illegal argument count")) return;
    IBuffer* buffer = QuietBuffer(args, 2);
    // Unlike the other sends, this one reports a missing buffer as a runtime error, and does so
    // before taking the lock.
    if (buffer == nullptr) {
        RuntimeError_Report("Illegal Buffer ID");
        return;
    }
    Net_InitInterfaceWatch();
    SocketLock lock;
    const int32_t index = Arg_GetInt32(args, 0);
    zzSocket* socket = Socket_SlotSocket(index);
    if (socket == nullptr) {
        g_RunnerConsole->Output("network_send_broadcast - invalid socket ID specified (%d)\n", index);
        return;
    }
    if (Socket_IsStreamKind(socket->m_Kind)) {
        g_RunnerConsole->Output("network_send_broadcast - can only send broadcast on UDP sockets\n");
        return;
    }
    const int32_t port = Arg_GetInt32(args, 1);
    const int32_t size = BoundedSize(buffer, Arg_GetInt32(args, 3));
    if (!ValidPort(port)) return;
    const int rc = socket->SendBroadcast(port, buffer->m_pData, size);
    // Success answers with the bounded size, not with rc: asking for 100 bytes of a 64-byte buffer
    // gives 64. A negative rc is passed on unchanged.
    SetResult(result, rc < 0 ? rc : size);
}

void F_NetworkResolve(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // An empty string is the answer for a null host and for a name that does not resolve, so the
    // script gets a string either way.
    RValue_AssignString(&result, "");
    const char* host = Arg_GetString(args, 0);
    if (host == nullptr) return;
    Net_InitInterfaceWatch();
    char* text = Net_ResolveToText(host);
    if (text == nullptr) return;
    RValue_AssignString(&result, text);
    // The text belongs to this routine and comes from an array new, hence delete[], and only after
    // the assignment has read it.
    delete[] text;
}

void F_NetworkDestroy(RValue&, CInstance*, CInstance*, int, RValue* args) { FreeSocket(Arg_GetInt32(args, 0)); }

void F_NetworkSetTimeout(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SetResult(result, 0);
    SocketLock lock;
    zzSocket* socket = Socket_SlotSocket(Arg_GetInt32(args, 0));
    if (socket == nullptr) return;
    SetResult(result, socket->SetTimeouts(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)));
}

void F_NetworkSetConfig(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    SetResult(result, 0);
    if (!Arg_CheckCount(argc, 1, -1, "network_set_config : unknown parameter")) {
        SetResult(result, -1);
        return;
    }
    SocketLock lock;
    const int32_t parameter = Arg_GetInt32(args, 0);
    // Parameters 0 and 1 change global settings and take no socket, so they are handled before the
    // slot lookup. The result stays 0.
    if (parameter == 0 || parameter == 1) {
        if (!Arg_CheckCount(argc, 2, -1, "%s() - wrong number of arguments")) return;
        if (parameter == 0)
            g_network_connect_timeout = Arg_GetInt32(args, 1);
        else
            g_network_async_connect = Arg_GetBool(args, 1);
        return;
    }
    if (parameter < 0 || parameter > 7) {
        RuntimeError_Report("network_set_config : unknown parameter");
        SetResult(result, -1);
        return;
    }
    // Parameter 5 needs a third argument, the protocol string; 2, 3, 4, 6 and 7 need only the
    // socket index.
    if (!Arg_CheckCount(argc, parameter == 5 ? 3 : 2, -1, "%s() - wrong number of arguments")) return;
    const int32_t index = Arg_GetInt32(args, 1);
    SocketSlot* slot = Socket_SlotInUse(index);
    if (slot == nullptr) return;
    zzSocket* socket = Socket_SlotSocket(index);
    const bool server = slot->server != nullptr;
    switch (parameter) {
    case 2:
    case 3:
        if (server) {
            RuntimeError_Report(parameter == 2 ? "unable to enable reliable UDP on a server it must be a socket"
                                               : "unable to disable reliable UDP on a server it must be a socket");
            return;
        }
        // Parameter 2 turns reliable UDP on and 3 turns it off through the same call.
        SetResult(result, ReliableUdp_Enable(socket, parameter == 2));
        return;
    case 4:
        if (socket != nullptr) SetResult(result, socket->SetLingerOff());
        return;
    case 5: {
        if (server) {
            RuntimeError_Report("unable to set WS Protocol on a server it must be a socket");
            return;
        }
        const char* protocol = Arg_GetString(args, 2);
        // The socket owns this string. The old one is freed and the pointer cleared before the new
        // allocation, so a throwing new leaves null and not a freed pointer, and a null protocol
        // simply removes the setting. The copy needs one byte for the terminator: "chat" takes 5.
        delete[] socket->m_WebSocketProtocol;
        socket->m_WebSocketProtocol = nullptr;
        if (protocol != nullptr) {
            socket->m_WebSocketProtocol = new char[std::strlen(protocol) + 1];
            std::strcpy(socket->m_WebSocketProtocol, protocol);
        }
        return;
    }
    default:
        // Only 6 and 7 get here, since the range check and the cases above took the rest: 6 passes
        // true, 7 passes false.
        if (socket != nullptr) socket->SetMulticast(parameter == 6);
        return;
    }
}

// The number is the argument count. The three rows with -1 accept varying counts, and their
// routines check argc themselves; a new row with -1 must do the same before reading its arguments.
constexpr BuiltinTableEntry kNetworkBuiltins[] = {
    {"network_create_socket", F_NetworkCreateSocket, 1},
    {"network_create_socket_ext", F_NetworkCreateSocketExt, 2},
    {"network_create_server", F_NetworkCreateServer, 3},
    {"network_create_server_raw", F_NetworkCreateServerRaw, 3},
    {"network_connect", F_NetworkConnect, 3},
    {"network_connect_async", F_NetworkConnectAsync, 3},
    {"network_connect_raw", F_NetworkConnectRaw, 3},
    {"network_connect_raw_async", F_NetworkConnectRawAsync, 3},
    {"network_send_packet", F_NetworkSendPacket, 3},
    {"network_send_raw", F_NetworkSendRaw, -1},
    {"network_send_udp", F_NetworkSendUdp, 5},
    {"network_send_udp_raw", F_NetworkSendUdpRaw, 5},
    {"network_send_broadcast", F_NetworkSendBroadcast, -1},
    {"network_resolve", F_NetworkResolve, 1},
    {"network_destroy", F_NetworkDestroy, 1},
    {"network_set_timeout", F_NetworkSetTimeout, 3},
    {"network_set_config", F_NetworkSetConfig, -1},
};

}  // namespace

void Network_RegisterBuiltins() {
    // The table is cleared before the names are registered, so the built-ins start from a cleared
    // table.
    Network_ClearTable();
    Builtin_RegisterTable(kNetworkBuiltins);
}
