#!/usr/bin/env python3
# Listens on the debugger host's port of ping.options.ini for the runner's
# announcement: framed datagrams (0xDEADC0DE, 12, 8, "QXT:Ping") about half
# a second apart while no debugger is logged in, none once one is.
import os
import socket
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import qxdebug  # noqa: E402

PING = struct.pack("<III", 0xDEADC0DE, 12, 8) + b"QXT:Ping"
listener = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
listener.bind(("127.0.0.1", 6701))
listener.settimeout(30)
print("READY", flush=True)

arrivals = []
for _ in range(3):
    data, _ = listener.recvfrom(64)
    assert data == PING, data
    arrivals.append(time.monotonic())
gaps = [b - a for a, b in zip(arrivals, arrivals[1:])]
assert all(0.4 < gap < 2.0 for gap in gaps), gaps

dbg = qxdebug.Debugger("127.0.0.1", 6700)
dbg.status()
# One ping may have been on its way at the login; after that, none.
listener.settimeout(0.2)
try:
    listener.recvfrom(64)
except socket.timeout:
    pass
listener.settimeout(1.5)
try:
    data, _ = listener.recvfrom(64)
    sys.exit("a ping after the login: %r" % data)
except socket.timeout:
    pass
dbg.set_breakpoints([])
print("announced")
dbg.wait_closed()
dbg.close()
