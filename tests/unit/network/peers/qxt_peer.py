#!/usr/bin/env python3
"""Peers of the framed packet protocol, written from its byte tables.

Every packet is the little-endian words 0xDEADC0DE, 12, payload length and
the payload. A non-raw server greets with the 18 bytes "QX:Kelvar-Connect"
and a NUL, the client logs in with 16 bytes (two id words, 16, 0) and the
server accepts with 12 (two words, 12). Each peer prints what it saw, one
line each, and exits 0 when everything matched.

  qxt_peer.py server PORT N       framed server: handshake, then echo N packets
  qxt_peer.py client PORT         framed client of a game's server
  qxt_peer.py raw_client PORT     raw client of a game's raw server
  qxt_peer.py udp_echo PORT N     echoes N datagrams back to their senders
  qxt_peer.py silent PORT         accepts and never answers
  qxt_peer.py broadcast_listen PORT   counts IPv4 broadcasts, and the
                                      addresses FF02::1 multicasts came from
"""
import socket
import struct
import sys
import time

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


def frame(payload):
    return struct.pack("<III", MAGIC, 12, len(payload)) + payload


def read_packet(sock):
    magic, header, length = struct.unpack("<III", recv_exactly(sock, 12))
    if magic != MAGIC or header != 12:
        raise ValueError("bad header %x %d" % (magic, header))
    return recv_exactly(sock, length)


def listener(port):
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(5)
    server.settimeout(30)
    say("READY")
    return server


def framed_server(port, count):
    conn, _ = listener(port).accept()
    conn.settimeout(30)
    conn.sendall(GREETING)
    login = recv_exactly(conn, 16)
    words = struct.unpack("<IIII", login)
    if len(login) != 16 or words[:2] != CLIENT_WORDS or words[2] != 16:
        say("bad login", login.hex())
        return 1
    say("login ok")
    conn.sendall(struct.pack("<III", SERVER_WORDS[0], SERVER_WORDS[1], 12))
    for _ in range(count):
        payload = read_packet(conn)
        say("packet", payload.decode("latin-1"))
        conn.sendall(frame(b"echo:" + payload))
    # Two packets in one write, then one packet over three writes.
    conn.sendall(frame(b"first") + frame(b"second"))
    whole = frame(b"split-in-three")
    for part in (whole[:5], whole[5:14], whole[14:]):
        conn.sendall(part)
        time.sleep(0.2)
    say("done")
    time.sleep(1)
    return 0


def framed_client(port):
    conn = socket.create_connection(("127.0.0.1", port), timeout=30)
    greeting = recv_exactly(conn, 18)
    if greeting != GREETING:
        say("bad greeting", greeting.hex())
        return 1
    say("greeting ok", len(greeting))
    login = struct.pack("<IIII", CLIENT_WORDS[0], CLIENT_WORDS[1], 16, 0)
    # The login split 8 + 8, with a packet right behind it.
    conn.sendall(login[:8])
    time.sleep(0.3)
    conn.sendall(login[8:] + frame(b"after-login"))
    words = struct.unpack("<III", recv_exactly(conn, 12))
    if words != (SERVER_WORDS[0], SERVER_WORDS[1], 12):
        say("bad acceptance", words)
        return 1
    say("accepted")
    conn.sendall(frame(b"one") + frame(b"two"))
    payload = read_packet(conn)
    say("reply", payload.decode("latin-1"))
    # Bytes in neither format: the server drops them and keeps the link.
    conn.sendall(b"garbage-garbage-garbage")
    time.sleep(0.3)
    conn.sendall(frame(b"still-open"))
    say("closing")
    time.sleep(0.5)
    conn.close()
    return 0


def raw_client(port):
    conn = socket.create_connection(("127.0.0.1", port), timeout=30)
    conn.sendall(b"raw bytes")
    data = recv_exactly(conn, len(b"raw reply"))
    say("reply", data.decode())
    time.sleep(0.3)
    conn.close()
    return 0


def refused_client(port):
    conn = socket.create_connection(("127.0.0.1", port), timeout=30)
    data = b""
    try:
        while True:
            chunk = conn.recv(64)
            if not chunk:
                break
            data += chunk
    except OSError:
        pass
    say("got", data.decode("latin-1"))
    return 0


def udp_echo(port, count):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", port))
    sock.settimeout(30)
    say("READY")
    for _ in range(count):
        data, sender = sock.recvfrom(70000)
        say("datagram", len(data), data[:16].hex())
        sock.sendto(data, sender)
    return 0


def broadcast_listen(port):
    four = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    four.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    four.bind(("0.0.0.0", port))
    six = socket.socket(socket.AF_INET6, socket.SOCK_DGRAM)
    six.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
    six.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    six.bind(("::", port))
    group = socket.inet_pton(socket.AF_INET6, "ff02::1") + struct.pack("@I", socket.if_nametoindex("qv1"))
    six.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_JOIN_GROUP, group)
    say("READY")
    broadcasts = 0
    sources = set()
    end = time.time() + 2
    import select
    while time.time() < end:
        ready, _, _ = select.select([four, six], [], [], 0.1)
        for sock in ready:
            _, sender = sock.recvfrom(2048)
            if sock is four:
                broadcasts += 1
            else:
                sources.add(sender[0])
    say("v4 %d v6 %d" % (broadcasts, len(sources)))
    return 0


def silent(port):
    conn, _ = listener(port).accept()
    time.sleep(30)
    conn.close()
    return 0


def main():
    mode, port = sys.argv[1], int(sys.argv[2])
    extra = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    modes = {
        "server": lambda: framed_server(port, extra),
        "client": lambda: framed_client(port),
        "raw_client": lambda: raw_client(port),
        "refused_client": lambda: refused_client(port),
        "udp_echo": lambda: udp_echo(port, extra),
        "silent": lambda: silent(port),
        "broadcast_listen": lambda: broadcast_listen(port),
    }
    return modes[mode]()


if __name__ == "__main__":
    sys.exit(main())
