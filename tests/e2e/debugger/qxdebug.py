"""The project's debugger client: connects to a runner's debug server,
logs in and sends requests.

Connection handshake (the same as every framed socket of the runner):
  server -> client  18 bytes  "QX:Kelvar-Connect" and a NUL
  client -> server  16 bytes  0xCAFEBABE, 0xDEADB00B, 16, 0   (u32 LE)
  server -> client  12 bytes  0xDEAFBEAD, 0xF00DBEEB, 12      (u32 LE)
Requests:  u32 0xBE11C0DE, u32 44, u32 total size, u32 command, body.
Replies:   u32 0xBE11C0DE, u32 total size, u32 command, body.
Every loop here is bounded in requests and in time.
"""
import socket
import struct
import time

MAGIC = 0xBE11C0DE
GREETING = b"QX:Kelvar-Connect\x00"
LOGIN = struct.pack("<IIII", 0xCAFEBABE, 0xDEADB00B, 16, 0)
ACCEPT = struct.pack("<III", 0xDEAFBEAD, 0xF00DBEEB, 12)

STATUS, PAUSE, RESUME, SET_BREAKPOINTS, KEEP_ALIVE, BATCH, QUIT = 1, 3, 4, 9, 15, 19, 20
GAME_DATA, STEP, DEBUG_FILE = 2, 6, 21
NO_CODE = 0xFFFFFFFF
EVENT_TYPES = 15


def tag(name):
    """A section tag: the u32 whose big-endian bytes are the four letters."""
    return struct.unpack(">I", name.encode())[0]


def recv_exactly(conn, count):
    data = b""
    while len(data) < count:
        chunk = conn.recv(count - len(data))
        if not chunk:
            raise EOFError("the runner closed the connection")
        data += chunk
    return data


def request(command, body=b""):
    return struct.pack("<IIII", MAGIC, 44, 16 + len(body), command) + body


class Reply:
    """A reply body read field by field, little-endian."""

    def __init__(self, command, body):
        self.command = command
        self.body = body
        self.at = 0

    def take(self, fmt):
        values = struct.unpack_from("<" + fmt, self.body, self.at)
        self.at += struct.calcsize("<" + fmt)
        return values if len(values) > 1 else values[0]

    def string(self):
        length = self.take("I")
        text = self.body[self.at:self.at + length]
        self.at += length
        assert text.endswith(b"\x00"), text
        return text[:-1].decode()

    def done(self):
        return self.at == len(self.body)


class Debugger:
    def __init__(self, host, port, seconds=30):
        self.conn = connect(host, port, seconds)
        self.conn.settimeout(seconds)
        greeting = recv_exactly(self.conn, len(GREETING))
        assert greeting == GREETING, greeting
        self.conn.sendall(LOGIN)
        accept = recv_exactly(self.conn, len(ACCEPT))
        assert accept == ACCEPT, accept

    def send(self, command, body=b""):
        self.conn.sendall(request(command, body))

    def raw_reply(self):
        magic, size = struct.unpack("<II", recv_exactly(self.conn, 8))
        assert magic == MAGIC, hex(magic)
        assert 12 <= size <= 1 << 24, size
        return struct.pack("<II", magic, size) + recv_exactly(self.conn, size - 8)

    def reply(self):
        data = self.raw_reply()
        return Reply(struct.unpack_from("<I", data, 8)[0], data[12:])

    def status(self, echo=0, flags=0):
        """Sends a status request; returns its fields as a dict."""
        self.send(STATUS, struct.pack("<Ii", echo, flags))
        r = self.reply()
        assert r.command == STATUS, r.command
        out = {"paused": r.take("I"), "echo": r.take("I")}
        out["samples"] = [r.take("f") for _ in range(r.take("I"))]
        out["fps"] = r.take("i")
        out["used"] = r.take("I")
        out["free"] = r.take("Q")
        out["messages"] = [(r.take("H"), r.string()) for _ in range(r.take("H"))]
        out["console"] = r.string()
        out["profile"] = r.take("i")
        assert r.done(), (len(r.body), r.at)
        return out

    def set_breakpoints(self, entries=()):
        body = struct.pack("<I", len(entries))
        for address, armed, condition in entries:
            body += struct.pack("<QII", address, armed, len(condition)) + condition
        self.send(SET_BREAKPOINTS, body)

    def game_data(self):
        """Sends the game-data request; returns its sections as a dict."""
        self.send(GAME_DATA)
        r = self.reply()
        assert r.command == GAME_DATA, r.command
        out = {}
        assert r.take("I") == tag("VER_")
        out["version"], out["os"] = r.take("II")
        assert r.take("I") == tag("CODE")
        out["code"] = [(r.take("I"), r.string()) for _ in range(r.take("I"))]
        assert r.take("I") == tag("OBJ_")
        out["objects"] = []
        for _ in range(r.take("I")):
            obj = dict(zip(("index", "flags", "sprite", "mask", "depth", "parent"), r.take("IIiiii")))
            obj["name"] = r.string()
            obj["events"] = []
            for _ in range(EVENT_TYPES):
                obj["events"].append([(r.take("I"), r.take("I"), r.take("Q"), r.string())
                                      for _ in range(r.take("I"))])
            out["objects"].append(obj)
        assert r.take("I") == tag("SCRT")
        out["scripts"] = []
        for _ in range(r.take("I")):
            index = r.take("I")
            address = entry = None
            if index != NO_CODE:
                address, entry = r.take("QQ")
            out["scripts"].append((index, address, entry, r.string()))
        assert r.take("I") == tag("FUNC")
        out["builtins"] = [r.string() for _ in range(r.take("I"))]
        out["variables"] = [(r.take("i"), r.string()) for _ in range(r.take("i"))]
        assert r.take("I") == tag("CCOD")
        out["rooms"] = []
        for _ in range(r.take("I")):
            name = r.string()
            index = r.take("I")
            creation = None if index == NO_CODE else (index, r.take("Q"))
            instances = [(r.take("I"), r.take("Q"), r.string(), r.take("I")) for _ in range(r.take("I"))]
            out["rooms"].append((name, creation, instances))
        assert r.take("I") == tag("TMLN")
        out["timelines"] = []
        for _ in range(r.take("I")):
            name = r.string()
            out["timelines"].append((name, [r.take("IIQ") for _ in range(r.take("I"))]))
        assert r.done(), (len(r.body), r.at)
        return out

    def debug_file(self):
        """Sends the debug-information request; returns the whole reply."""
        self.send(DEBUG_FILE)
        return self.raw_reply()

    def close(self):
        self.conn.close()


def connect(host, port, seconds=60):
    """Connects, retrying while the runner is not yet listening."""
    deadline = time.monotonic() + seconds
    for _ in range(400):
        try:
            return socket.create_connection((host, port), timeout=2)
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.15)
    raise TimeoutError("no debug server on %s:%d" % (host, port))
