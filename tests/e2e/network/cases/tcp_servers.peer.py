#!/usr/bin/env python3
# The clients of the tcp_servers case: first a framed client of the game's
# server on 6520 (greeting of 18 bytes, login of 16, acceptance of 12, one
# packet each way), then a raw client of its raw server on 6521, and while
# that one is connected a second raw client, refused by the server's limit
# of one. Connects are retried until the game's servers are up.
import socket
import struct
import sys
import time

GREETING = b"QX:Kelvar-Connect\x00"


def recv_exactly(conn, count):
    data = b""
    while len(data) < count:
        chunk = conn.recv(count - len(data))
        if not chunk:
            raise EOFError("closed after %r" % data)
        data += chunk
    return data


def frame(payload):
    return struct.pack("<III", 0xDEADC0DE, 12, len(payload)) + payload


def connect(port):
    for _ in range(100):
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=60)
        except ConnectionRefusedError:
            time.sleep(0.1)
    sys.exit("no server on %d" % port)


print("READY", flush=True)
framed = connect(6520)
greeting = recv_exactly(framed, 18)
if greeting != GREETING:
    sys.exit("bad greeting %r" % greeting)
framed.sendall(struct.pack("<IIII", 0xCAFEBABE, 0xDEADB00B, 16, 0))
if struct.unpack("<III", recv_exactly(framed, 12)) != (0xDEAFBEAD, 0xF00DBEEB, 12):
    sys.exit("bad acceptance")
framed.sendall(frame(b"hi\x00"))
magic, header, length = struct.unpack("<III", recv_exactly(framed, 12))
reply = recv_exactly(framed, length)
if (magic, header, reply) != (0xDEADC0DE, 12, b"back\x00"):
    sys.exit("bad framed reply %r" % reply)
framed.close()
time.sleep(0.5)

raw = connect(6521)
raw.sendall(b"raw\x00")
reply = recv_exactly(raw, 5)
if reply != b"back\x00":
    sys.exit("bad raw reply %r" % reply)
# The raw server takes one client: a second one is told so.
refused = connect(6521)
if recv_exactly(refused, 6) != b"QX:BYE":
    sys.exit("not refused")
refused.close()
raw.close()
print("done", flush=True)
