#!/usr/bin/env python3
"""A UDP proxy on 127.0.0.1 between two games that loses and reorders
datagrams, with a fixed seed so every run sees the same pattern.

  lossy_udp_proxy.py PORT_A GAME_A PORT_B GAME_B SEED

What arrives at PORT_A goes out from PORT_B to GAME_B, and what arrives at
PORT_B goes out from PORT_A to GAME_A: game A sends to PORT_A and hears
game B as PORT_A; game B likewise through PORT_B. A fifth of the datagrams
is dropped; a fifth of the rest is held back and sent after the next one
(or after 50 ms when none follows). Prints "READY", and ends by itself
after 60 s.
"""
import random
import select
import socket
import sys
import time


def main():
    port_a, game_a, port_b, game_b, seed = (int(value) for value in sys.argv[1:6])
    rng = random.Random(seed)
    side_a = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    side_a.bind(("127.0.0.1", port_a))
    side_b = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    side_b.bind(("127.0.0.1", port_b))
    # Where each listening side's datagrams go, and the socket they go from.
    route = {side_a: (side_b, ("127.0.0.1", game_b)), side_b: (side_a, ("127.0.0.1", game_a))}
    held = {side_a: None, side_b: None}
    print("READY", flush=True)
    end = time.monotonic() + 60
    while time.monotonic() < end:
        ready, _, _ = select.select([side_a, side_b], [], [], 0.05)
        if not ready:
            for side, data in held.items():
                if data is not None:
                    out, to = route[side]
                    out.sendto(data, to)
                    held[side] = None
            continue
        for side in ready:
            data, _ = side.recvfrom(65536)
            if rng.random() < 0.2:
                continue
            out, to = route[side]
            if held[side] is None and rng.random() < 0.2:
                held[side] = data
                continue
            out.sendto(data, to)
            if held[side] is not None:
                out.sendto(held[side], to)
                held[side] = None


main()
