#!/usr/bin/env python3
# Holds ports 6640-6644, so that no debug server can start, and waits for
# the game's own connection on 6640, which only a game that was not held
# at start-up makes.
import socket
import sys

held = []
for port in range(6640, 6645):
    s = socket.socket(socket.AF_INET6)
    s.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 0)
    s.bind(("::", port))
    s.listen(1)
    held.append(s)
print("READY", flush=True)
held[0].settimeout(120)
try:
    conn, _ = held[0].accept()
except socket.timeout:
    sys.exit("the game never got past its start-up")
conn.close()
print("game connected")
