#!/usr/bin/env python3
# The framed server of the tcp_client case: greets, checks the 16-byte login
# (struct "<IIII": two id words, 16, 0), accepts, expects the packet "ping",
# and answers with two packets in one write.
import socket
import struct
import sys

GREETING = b"QX:Kelvar-Connect\x00"


def recv_exactly(conn, count):
    data = b""
    while len(data) < count:
        chunk = conn.recv(count - len(data))
        if not chunk:
            raise EOFError("closed")
        data += chunk
    return data


def frame(payload):
    return struct.pack("<III", 0xDEADC0DE, 12, len(payload)) + payload


server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 6510))
server.listen(1)
server.settimeout(60)
print("READY", flush=True)
conn, _ = server.accept()
conn.settimeout(60)
assert len(GREETING) == 18
conn.sendall(GREETING)
login = struct.unpack("<IIII", recv_exactly(conn, 16))
if login[:3] != (0xCAFEBABE, 0xDEADB00B, 16):
    sys.exit("bad login %r" % (login,))
conn.sendall(struct.pack("<III", 0xDEAFBEAD, 0xF00DBEEB, 12))
magic, header, length = struct.unpack("<III", recv_exactly(conn, 12))
payload = recv_exactly(conn, length)
if (magic, header, payload) != (0xDEADC0DE, 12, b"ping"):
    sys.exit("bad packet %x %d %r" % (magic, header, payload))
conn.sendall(frame(b"pong\x00") + frame(b"two\x00"))
# The game closes its socket once both have arrived.
if conn.recv(16) != b"":
    sys.exit("more bytes than expected")
print("done", flush=True)
