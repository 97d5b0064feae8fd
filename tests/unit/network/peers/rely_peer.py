#!/usr/bin/env python3
"""A reliable-UDP peer written from the packet table, checksums from zlib.

Packets are little-endian words: checksum (zlib's CRC-32 of bytes 4 to the
end, complemented), type (0, 1 data, 2 acknowledgements), sequence (types 1
and 2), then the payload or the acknowledged numbers.

  rely_peer.py PORT GAME_PORT
    waits for a data packet from the game and holds back its
    acknowledgement until the game resends it; acknowledges it; sends
    "from peer" twice (a duplicate), a damaged packet and "second"; then
    prints the numbers the game's next acknowledgement lists
  rely_peer.py PORT GAME_PORT spoof
    acknowledges the game's data packet from another port, and reports
    whether the game resends it all the same
"""
import socket
import struct
import sys
import zlib


def say(*parts):
    print(*parts, flush=True)


def checksum(body):
    return zlib.crc32(body) ^ 0xFFFFFFFF


def packet(kind, sequence, body):
    rest = struct.pack("<II", kind, sequence) + body
    return struct.pack("<I", checksum(rest)) + rest


def receive(sock):
    data, sender = sock.recvfrom(65536)
    word, kind, sequence = struct.unpack("<III", data[:12])
    return data, kind, sequence, data[12:], sender, word == checksum(data[4:])


def main():
    port, game_port = int(sys.argv[1]), int(sys.argv[2])
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", port))
    sock.settimeout(10)
    say("READY")
    first, kind, sequence, body, sender, ok = receive(sock)
    say("data", kind, "crc ok" if ok else "crc bad", body.decode())
    if len(sys.argv) <= 3:
        again, *_ = receive(sock)
        say("resent" if again == first else "something else")
    game = ("127.0.0.1", game_port)
    if len(sys.argv) > 3 and sys.argv[3] == "spoof":
        other = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        other.bind(("127.0.0.1", 0))
        other.sendto(packet(2, 1, struct.pack("<I", sequence)), game)
        while True:
            again, kind, *_ = receive(sock)
            if kind == 1:
                break
        say("resent" if again == first else "something else")
        say("DONE")
        return
    sock.sendto(packet(2, 1, struct.pack("<I", sequence)), game)
    sock.sendto(packet(1, 2, b"from peer"), game)
    sock.sendto(packet(1, 2, b"from peer"), game)
    damaged = bytearray(packet(1, 3, b"damaged"))
    damaged[-1] ^= 0xFF
    sock.sendto(bytes(damaged), game)
    sock.sendto(packet(1, 4, b"second"), game)
    for _ in range(20):
        data, kind, sequence, body, sender, ok = receive(sock)
        if kind == 2:
            numbers = sorted(struct.unpack("<%dI" % (len(body) // 4), body))
            say("ack", "crc ok" if ok else "crc bad", *numbers)
            break
    say("DONE")


main()
