#!/usr/bin/env python3
# Holds ports 6630-6633 so that the runner's debug server moves to 6634;
# a peer on 10.0.0.1 (added to this namespace's loopback device) is closed
# without the greeting; a loopback client then logs in, is answered and
# releases the start-up hold.
import os
import socket
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import qxdebug  # noqa: E402

subprocess.run(["ip", "addr", "add", "10.0.0.1/8", "dev", "lo"], check=True)
held = []
for port in range(6630, 6634):
    s = socket.socket(socket.AF_INET6)
    s.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 0)
    s.bind(("::", port))
    s.listen(1)
    held.append(s)
print("READY", flush=True)

# The first connection that gets through must be cut off by the server.
outsider = qxdebug.connect("10.0.0.1", 6634)
outsider.settimeout(30)
assert outsider.getsockname()[0] == "10.0.0.1", outsider.getsockname()
try:
    got = outsider.recv(64)
except ConnectionResetError:
    got = b""
assert got == b"", "an outside peer was greeted: %r" % got
outsider.close()

dbg = qxdebug.Debugger("127.0.0.1", 6634)
dbg.send(qxdebug.KEEP_ALIVE)
assert dbg.raw_reply() == struct.pack("<IIII", 0xBE11C0DE, 16, 15, 0xFFFFFFFF)
dbg.set_breakpoints()
dbg.send(qxdebug.QUIT)
time.sleep(0.2)
dbg.close()
print("client done")
