#!/usr/bin/env python3
"""WebSocket servers written from RFC 6455's rules, for the runner's client.

The upgrade answer's Sec-WebSocket-Accept is Base64(SHA-1(key + GUID)),
computed here with hashlib; every frame from the client must be masked.
Each peer prints what it saw, one line each, and exits 0 when it all held.

  ws_peer.py echo PORT        pings (payload "hi") and reports the masked
                              pong carrying "hi", echoes messages (same opcode; binary ones
                              printed in hex) until
                              "bye", then closes with 1001
  ws_peer.py fragments PORT   sends "Hel"+"lo "+"world" as three fragments with
                              a ping between them, then a binary "\\x01\\x02",
                              all in one write
  ws_peer.py badaccept PORT   answers 101 with a wrong accept value
  ws_peer.py noheaders PORT   answers a bare "HTTP/1.1 101"
  ws_peer.py notfound PORT    answers 404 with a 9-byte body
  ws_peer.py qxt PORT         a framed-protocol server inside WebSocket
                              messages: greeting, login, acceptance, then
                              echoes one framed packet
  ws_peer.py client PORT raw  a client of a game's raw kind-6 server: checks
                              the accept value, pings, sends "hi" as text and
                              "ab"+"cd" as binary fragments, prints the reply
  ws_peer.py client PORT qxt  the same over the framed protocol: greeting,
                              login, acceptance, then one packet each way
  ws_peer.py request PORT TEXT  sends TEXT (with \r\n escapes) as the upgrade
                              request and reports when the server hangs up

A server mode followed by "tls CERT KEY" speaks TLS (Python's ssl module)
with that certificate, and reports "tls ok" or the handshake's failure.
"""
import base64
import hashlib
import os
import socket
import ssl
import struct
import sys

GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
GREETING = b"QX:Kelvar-Connect\x00"
CLIENT_WORDS = (0xCAFEBABE, 0xDEADB00B)
SERVER_WORDS = (0xDEAFBEAD, 0xF00DBEEB)
MAGIC = 0xDEADC0DE


def say(*parts):
    print(*parts, flush=True)


def recv_exactly(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise EOFError("closed after %d of %d bytes" % (len(data), count))
        data += chunk
    return data


def read_request(sock):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(4096)
        if not chunk:
            raise EOFError("closed during the request")
        data += chunk
    lines = data.split(b"\r\n\r\n")[0].decode().split("\r\n")
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    return lines[0], headers


def accept_value(key):
    return base64.b64encode(hashlib.sha1((key + GUID).encode()).digest()).decode()


def frame(opcode, payload, fin=True):
    head = bytes([(0x80 if fin else 0) | opcode])
    n = len(payload)
    if n < 126:
        head += bytes([n])
    elif n < 65536:
        head += bytes([126]) + struct.pack(">H", n)
    else:
        head += bytes([127]) + struct.pack(">Q", n)
    return head + payload


def read_frame(sock):
    b0, b1 = recv_exactly(sock, 2)
    n = b1 & 0x7F
    if n == 126:
        n = struct.unpack(">H", recv_exactly(sock, 2))[0]
    elif n == 127:
        n = struct.unpack(">Q", recv_exactly(sock, 8))[0]
    if not b1 & 0x80:
        say("unmasked frame")
        sys.exit(1)
    key = recv_exactly(sock, 4)
    data = bytes(c ^ key[i % 4] for i, c in enumerate(recv_exactly(sock, n)))
    return b0, data


def upgrade(sock):
    first, headers = read_request(sock)
    ok = (first.startswith("GET ") and headers.get("upgrade") == "websocket"
          and "upgrade" in headers.get("connection", "").lower()
          and headers.get("sec-websocket-version") == "13"
          and len(base64.b64decode(headers.get("sec-websocket-key", ""))) == 16)
    say("request", first, headers.get("host"), "ok" if ok else "bad")
    return headers.get("sec-websocket-key", "")


def answer_101(sock, key):
    sock.sendall(("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                  "Connection: Upgrade\r\nSec-WebSocket-Accept: %s\r\n\r\n" % accept_value(key)).encode())


def echo(sock):
    answer_101(sock, upgrade(sock))
    sock.sendall(frame(9, b"hi"))
    for _ in range(100):
        b0, data = read_frame(sock)
        if b0 & 0x0F == 10:
            say("pong" if b0 == 0x8A and data == b"hi" else "not a pong %x %r" % (b0, data))
            continue
        if len(data) > 64:
            # A long message is summed up: a whole line would fill the pipe.
            say("got", b0 & 0x0F, len(data), "bytes", "same" if data == data[:1] * len(data) else "mixed")
        else:
            say("got", b0 & 0x0F, data.decode() if b0 & 0x0F == 1 else data.hex())
        if data == b"bye":
            sock.sendall(frame(8, struct.pack(">H", 1001)))
            return
        sock.sendall(frame(b0 & 0x0F, data))


def fragments(sock):
    answer_101(sock, upgrade(sock))
    sock.sendall(frame(1, b"Hel", fin=False) + frame(9, b"ping payload") + frame(0, b"lo ", fin=False)
                 + frame(0, b"world") + frame(2, b"\x01\x02"))
    b0, data = read_frame(sock)
    say("pong" if b0 == 0x8A and data == b"ping payload" else "not a pong")
    b0, data = read_frame(sock)
    say("got", b0 & 0x0F, data.decode("latin-1"))


def qxt(sock):
    answer_101(sock, upgrade(sock))
    sock.sendall(frame(2, GREETING))
    b0, login = read_frame(sock)
    words = struct.unpack("<4I", login) if len(login) == 16 else ()
    say("login ok" if b0 == 0x82 and words[:3] == CLIENT_WORDS + (16,) else "login bad")
    sock.sendall(frame(2, struct.pack("<3I", SERVER_WORDS[0], SERVER_WORDS[1], 12)))
    b0, packet = read_frame(sock)
    magic, size, length = struct.unpack("<3I", packet[:12])
    say("packet", magic == MAGIC and size == 12 and length == len(packet) - 12, packet[12:].decode())
    sock.sendall(frame(2, packet))
    read_frame(sock)


def masked(opcode, payload, fin=True):
    plain = frame(opcode, payload, fin)
    head_length = len(plain) - len(payload)
    key = os.urandom(4)
    head = bytes([plain[0], plain[1] | 0x80]) + plain[2:head_length]
    return head + key + bytes(c ^ key[i % 4] for i, c in enumerate(payload))


def read_server_frame(sock):
    b0, b1 = recv_exactly(sock, 2)
    if b1 & 0x80:
        say("masked server frame")
        sys.exit(1)
    n = b1 & 0x7F
    if n == 126:
        n = struct.unpack(">H", recv_exactly(sock, 2))[0]
    elif n == 127:
        n = struct.unpack(">Q", recv_exactly(sock, 8))[0]
    return b0, recv_exactly(sock, n)


def client(port, kind):
    sock = socket.create_connection(("127.0.0.1", port), timeout=30)
    key = base64.b64encode(os.urandom(16)).decode()
    sock.sendall(("GET /game HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\n"
                  "Connection: Upgrade\r\nSec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n"
                  % (port, key)).encode())
    # Byte by byte: the first frame may follow the answer in the same packet.
    answer = b""
    while not answer.endswith(b"\r\n\r\n"):
        answer += recv_exactly(sock, 1)
    lines = answer.split(b"\r\n\r\n")[0].decode().split("\r\n")
    headers = {l.partition(":")[0].lower(): l.partition(":")[2].strip() for l in lines[1:]}
    ok = lines[0].startswith("HTTP/1.1 101") and headers.get("sec-websocket-accept") == accept_value(key)
    say("accept", "ok" if ok else "bad")
    if kind == "raw":
        sock.sendall(masked(9, b"p"))
        b0, data = read_server_frame(sock)
        say("pong" if b0 == 0x8A and data == b"p" else "not a pong")
        sock.sendall(masked(1, b"hi") + masked(2, b"ab", fin=False) + masked(0, b"cd"))
        b0, data = read_server_frame(sock)
        say("reply", b0, data.decode())
    else:
        b0, greeting = read_server_frame(sock)
        say("greeting", "ok" if b0 == 0x82 and greeting == GREETING else "bad")
        sock.sendall(masked(2, struct.pack("<4I", CLIENT_WORDS[0], CLIENT_WORDS[1], 16, 0)))
        b0, accept = read_server_frame(sock)
        say("accepted" if struct.unpack("<3I", accept) == SERVER_WORDS + (12,) else "not accepted")
        packet = struct.pack("<3I", MAGIC, 12, 5) + b"hello"
        sock.sendall(masked(2, packet[:7], fin=False) + masked(0, packet[7:]))
        b0, data = read_server_frame(sock)
        magic, size, length = struct.unpack("<3I", data[:12])
        say("reply", magic == MAGIC and size == 12 and length == len(data) - 12, data[12:].decode())
    sock.sendall(masked(8, struct.pack(">H", 1000)))
    sock.close()


def request(port, text):
    sock = socket.create_connection(("127.0.0.1", port), timeout=30)
    sock.sendall(text.replace("\\r", "\r").replace("\\n", "\n").encode())
    say("hung up" if sock.recv(4096) == b"" else "answered")


def main():
    mode, port = sys.argv[1], int(sys.argv[2])
    if mode == "client":
        client(port, sys.argv[3])
        say("DONE")
        return
    if mode == "request":
        request(port, sys.argv[3])
        return
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(1)
    listener.settimeout(30)
    say("READY")
    sock, _ = listener.accept()
    sock.settimeout(30)
    try:
        if len(sys.argv) > 5 and sys.argv[3] == "tls":
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(sys.argv[4], sys.argv[5])
            sock = context.wrap_socket(sock, server_side=True)
            say("tls ok")
        if mode == "echo":
            echo(sock)
        elif mode == "fragments":
            fragments(sock)
        elif mode == "qxt":
            qxt(sock)
        else:
            upgrade(sock)
            if mode == "badaccept":
                answer_101(sock, "not the key")
            elif mode == "noheaders":
                sock.sendall(b"HTTP/1.1 101\r\n\r\n")
            elif mode == "notfound":
                sock.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot\nhere\n")
            sock.recv(1)
    except (EOFError, OSError) as error:
        say("ended", error)
    sock.close()
    say("DONE")


main()
