#!/usr/bin/python3
"""WebSocket peers built on Debian's python3-websockets, a strict second
implementation: it fails the handshake on a wrong Sec-WebSocket-Accept,
closes with 1002 on a masked server frame or an unmasked client frame, and
checks that each pong carries its ping's payload. Run with Debian's own
/usr/bin/python3, which has the module.

  pyws_peer.py echo PORT    a server on 127.0.0.1 that pings every 100 ms,
                            echoes each message ("got text|binary LENGTH")
                            until "bye", then closes with 1001 after three
                            pongs came back; prints "pongs ok"
  pyws_peer.py client URL   a client: sends "hi" as text and 03 04 as binary,
                            prints each reply, then closes with 1000

Servers print "READY" once listening; every peer ends within 20 s.
"""
import asyncio
import sys

import websockets


def say(*parts):
    print(*parts, flush=True)


def describe(message):
    if isinstance(message, bytes):
        return "binary " + message.hex()
    return "text " + message


async def echo(port):
    done = asyncio.get_running_loop().create_future()

    async def handler(ws, path=None):
        async for message in ws:
            if message == "bye":
                break
            say("got", "binary" if isinstance(message, bytes) else "text", len(message))
            await ws.send(message)
        # Three pings answered in turn, each pong matched to its ping.
        for _ in range(3):
            await asyncio.wait_for(await ws.ping(), 5)
        say("pongs ok")
        await ws.close(1001, "going away")
        if not done.done():
            done.set_result(ws.close_code)

    async with websockets.serve(handler, "127.0.0.1", port, ping_interval=0.1, ping_timeout=5):
        say("READY")
        say("closed", await done)


async def client(url):
    async with websockets.connect(url, ping_interval=None) as ws:
        say("open")
        await ws.send("hi")
        await ws.send(b"\x03\x04")
        for _ in range(2):
            say("reply", describe(await ws.recv()))
        await ws.close(1000, "done")
        say("closed", ws.close_code)


async def main():
    mode, where = sys.argv[1], sys.argv[2]
    try:
        await asyncio.wait_for(echo(int(where)) if mode == "echo" else client(where), 20)
    except Exception as error:  # reported, so the test shows the peer's view
        say("error", type(error).__name__, error)
        sys.exit(1)


asyncio.run(main())
