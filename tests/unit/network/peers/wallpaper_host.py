#!/usr/bin/env python3
"""A live-wallpaper host on 127.0.0.1:38183 for the runner's link.

Frames are a little-endian u32 length and that many bytes. Once the runner
connects the host sends, each batch its own write with a pause after it:
  1. two whole frames in one write ({"type": "connected"} and a
     config_update without a value);
  2. the first 10 bytes of a frame, then the rest of it ({"type":
     "config_reset", "value": [1, 2]});
  3. a frame that is not JSON, one that is not an object, an empty one;
  4. a frame announcing 4 GiB - 1, then a last whole frame.
It then prints each frame the runner sends (the pings) until the runner
has sent one, and exits.

  wallpaper_host.py reconnect
    accepts the runner, prints "connected" and hangs up at once, then
    waits (up to 60 s) for the runner to connect again, prints "connected
    again" and exits.
"""
import socket
import struct
import sys
import time


def say(*parts):
    print(*parts, flush=True)


def frame(payload):
    return struct.pack("<I", len(payload)) + payload


def main():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 38183))
    listener.listen(1)
    listener.settimeout(30)
    say("READY")
    sock, _ = listener.accept()
    sock.settimeout(30)
    say("connected")
    if sys.argv[1:] == ["reconnect"]:
        sock.close()
        listener.settimeout(60)
        again, _ = listener.accept()
        say("connected again")
        again.close()
        return
    pause = 0.3
    sock.sendall(frame(b'{"type": "connected"}') + frame(b'{"type": "config_update"}'))
    time.sleep(pause)
    split = frame(b'{"type": "config_reset", "value": [1, 2]}')
    sock.sendall(split[:10])
    time.sleep(pause)
    sock.sendall(split[10:])
    time.sleep(pause)
    sock.sendall(frame(b"not json") + frame(b"[1, 2]") + frame(b""))
    time.sleep(pause)
    sock.sendall(struct.pack("<I", 0xFFFFFFFF) + b"xyz")
    time.sleep(pause)
    sock.sendall(frame(b'{"type": "subscription_data", "value": {}}'))
    say("sent")
    head = b""
    while len(head) < 4:
        chunk = sock.recv(4 - len(head))
        if not chunk:
            say("closed")
            return
        head += chunk
    length = struct.unpack("<I", head)[0]
    body = b""
    while len(body) < length:
        body += sock.recv(length - len(body))
    say("frame", length, body.decode())
    sock.close()
    say("DONE")


main()
