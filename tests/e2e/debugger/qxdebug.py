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
INSTANCES, OBJECTS, GLOBALS, ARRAYS = 7, 8, 11, 12
CONTAINERS, RESTART, BUFFER_PAGE, SET_ENTRY = 13, 14, 16, 17
LIST, MAP, STACK, QUEUE, PRIORITY, GRID = 0, 1, 2, 3, 4, 5
UNSET = 0xFFFFFF

# The instance record's fixed fields, in order (the sequence_instance value
# and the variables follow them).
RECORD_FIELDS = (
    [("id", "I"), ("object_index", "I")]
    + [(n, "f") for n in ("x", "y", "direction", "friction", "gravity", "gravity_direction", "hspeed",
                          "vspeed", "speed", "xprevious", "yprevious")]
    + [("sprite_index", "I"), ("image_alpha", "f"), ("image_angle", "f"), ("image_blend", "I"),
       ("image_index", "f"), ("image_number", "I"), ("image_speed", "f"), ("image_xscale", "f"),
       ("image_yscale", "f")]
    + [("alarm%d" % i, "I") for i in range(12)]
    + [("path_index", "I"), ("path_position", "f"), ("path_positionprevious", "f"), ("path_endaction", "I"),
       ("path_scale", "f"), ("path_speed", "f"), ("path_orientation", "f"), ("xstart", "f"), ("ystart", "f"),
       ("persistent", "I"), ("depth", "f"), ("visible", "I"), ("mask_index", "i"), ("solid", "I")]
    + [(n, "f") for n in ("bbox_top", "bbox_bottom", "bbox_left", "bbox_right", "sprite_width",
                          "sprite_height", "sprite_xoffset", "sprite_yoffset")]
    + [("phy_active", "I"), ("phy_fixed_rotation", "I")]
    + [(n, "f") for n in ("phy_angular_velocity", "phy_linear_velocity_x", "phy_linear_velocity_y",
                          "phy_speed_x", "phy_speed_y", "phy_position_x", "phy_position_y", "phy_rotation")]
    + [("phy_bullet", "I"), ("phy_com_x", "f"), ("phy_com_y", "f"), ("phy_dynamic", "I"),
       ("phy_kinematic", "I"), ("phy_inertia", "f"), ("phy_mass", "f"), ("phy_sleeping", "I"),
       ("timeline_index", "I"), ("timeline_running", "I"), ("timeline_speed", "f"),
       ("timeline_position", "f"), ("timeline_loop", "I"), ("layer", "f")]
)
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

    def value(self):
        """One value: (kind word, payload); objects give (address, kind)."""
        word = self.take("I")
        kind = word & 0x0FFFFFFF
        if kind in (0, 13):
            return word, self.take("d")
        if kind == 1:
            return word, self.string()
        if kind in (2, 3, 10, 15):
            return word, self.take("Q")
        if kind == 6:
            return word, self.take("Qi")
        if kind == 7:
            return word, self.take("i")
        return word, None

    def instance_ref(self):
        """Self or other: ("id", n), or ("object", value)."""
        first = self.take("I")
        if first != 0xFFFFFFFF:
            return ("id", first)
        return ("object", self.value())

    def variables(self):
        """(id or name, value) per entry: a name when the id is sent as -1."""
        out = []
        for _ in range(self.take("I")):
            vid = self.take("i")
            out.append((self.string() if vid == -1 else vid, self.value()))
        return out

    def locals(self):
        return [(self.take("i"), self.value()) for _ in range(self.take("I"))]

    def instance_record(self):
        rec = {}
        for name, fmt in RECORD_FIELDS:
            rec[name] = self.take(fmt)
        rec["sequence_instance"] = self.value()
        rec["variables"] = self.variables()
        return rec

    def frame_record(self):
        return {"address": self.take("Q"), "offset": self.take("I"), "self": self.instance_ref(),
                "other": self.instance_ref(), "args": [self.value() for _ in range(self.take("I"))],
                "locals": self.locals()}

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
        if out["profile"] != 0:
            out["profile_times"] = r.take("fff")
            count = r.take("i")
            out["profile_nodes"] = [r.take("IIIii") for _ in range(count)] if count >= 2 else []
            assert r.take("I") == 0, "no per-frame records"
        assert r.done(), (len(r.body), r.at)
        return out

    def profile(self, seconds=30):
        """Status requests that keep the profiler on (flag bit 0) until one
        carries a profile; returns (frames, nodes), nodes as (code, calls,
        time, first child, next sibling) in table order, root first."""
        deadline = time.monotonic() + seconds
        for _ in range(200):
            out = self.status(flags=1)
            if out["profile"] != 0:
                return out["profile"], out["profile_nodes"]
            assert time.monotonic() < deadline, "no profile came"
            time.sleep(0.05)
        raise AssertionError("no profile came")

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

    def instances(self, ids):
        self.send(INSTANCES, struct.pack("<I%dI" % len(ids), len(ids), *ids))
        r = self.reply()
        assert r.command == INSTANCES, r.command
        out = []
        for _ in range(r.take("I")):
            iid, found = r.take("II")
            out.append((iid, r.instance_record() if found else None))
        assert r.done()
        return out

    def objects(self, addresses):
        self.send(OBJECTS, struct.pack("<I%dQ" % len(addresses), len(addresses), *addresses))
        r = self.reply()
        assert r.command == OBJECTS, r.command
        out = []
        for _ in range(r.take("I")):
            address, found = r.take("QI")
            members = [(r.string(), r.value()) for _ in range(r.take("I"))] if found else None
            out.append((address, members))
        assert r.done()
        return out

    def arrays(self, addresses):
        body = struct.pack("<I", len(addresses)) + b"".join(struct.pack("<Qi", a, 0) for a in addresses)
        self.send(ARRAYS, body)
        r = self.reply()
        assert r.command == ARRAYS, r.command
        out = []
        for _ in range(r.take("I")):
            address, length, zero, again = r.take("QIII")
            assert zero == 0 and again == length, (zero, again, length)
            out.append((address, [r.value() for _ in range(length)]))
        assert r.done()
        return out

    def globals(self, flags):
        """Command 11, parsed by its running or paused layout."""
        self.send(GLOBALS, struct.pack("<i", flags))
        r = self.reply()
        assert r.command == GLOBALS, r.command
        out = {"paused": r.take("I")}

        def rest_lists():
            out["ds_sizes"] = r.take("6I")
            out["instances"] = [r.take("II") for _ in range(r.take("I"))]

        if not out["paused"]:
            out["globals"] = r.variables()
            rest_lists()
        else:
            out["used"], out["free"] = r.take("IQ")
            address = r.take("Q")
            out["address"] = address
            if address != 0xFFFFFFFFFFFFFFFF:
                out["offset"] = r.take("I")
                out["self"], out["other"] = r.instance_ref(), r.instance_ref()
                out["locals"] = r.locals()
                out["self_record"] = r.instance_record() if r.take("I") else None
                argc = r.take("I")
                if argc == 0xFFFFFFFF:
                    out["call_stack"] = None
                else:
                    args = [r.value() for _ in range(argc)]
                    out["call_stack"] = (args, [r.frame_record() for _ in range(r.take("I"))])
            out["globals"] = r.variables()
            out["console"] = r.string()
            rest_lists()
            render = r.take("I")
            out["render_states"] = [r.take("I") for _ in range(render)]
            textures, surfaces = r.take("II")
            out["textures"] = [r.take("i") for _ in range(textures)]
            out["surfaces"] = [r.take("ii") for _ in range(surfaces)]
            out["error"] = r.string()
        assert r.done(), (len(r.body), r.at)
        return out

    def wait_paused(self, paused=1, seconds=30):
        """Polls status until the game's paused flag is as asked (bounded)."""
        deadline = time.monotonic() + seconds
        for _ in range(200):
            if self.status()["paused"] == paused:
                return
            assert time.monotonic() < deadline, "paused never became %d" % paused
            time.sleep(0.05)
        raise AssertionError("paused never became %d" % paused)

    def wait_closed(self):
        """Stays until the runner closes the connection (the game ended)."""
        try:
            while self.conn.recv(4096):
                pass
        except OSError:
            pass

    def containers(self, entries):
        """Command 13 for (kind, id, start) entries; per entry (kind, id,
        start, page), the page None for an invalid id. A page is (size,
        count, values) or for a grid (width, height, columns, values)."""
        body = struct.pack("<I", len(entries)) + b"".join(struct.pack("<IIi", *e) for e in entries)
        self.send(CONTAINERS, body)
        r = self.reply()
        assert r.command == CONTAINERS, r.command
        out = []
        for _ in range(r.take("I")):
            kind, cid, start = r.take("III")
            if kind > GRID:  # an unknown kind: nothing more
                out.append((kind, cid, start, "unknown"))
                continue
            first = r.take("I")
            if first == 0xFFFFFFFF:
                out.append((kind, cid, start, None))
                continue
            if kind == GRID:
                height, columns = r.take("II")
                values = [r.value()[1] for _ in range(columns * height)]
                out.append((kind, cid, start, (first, height, columns, values)))
                continue
            count = r.take("i")
            values = []
            for _ in range(max(count, 0)):
                if kind == MAP:
                    values.append((r.value()[1], r.value()[1]))
                elif kind == PRIORITY:
                    values.append((r.value()[1], r.take("d")))
                else:
                    values.append(r.value()[1])
            out.append((kind, cid, start, (first, count, values)))
        assert r.done(), (len(r.body), r.at)
        return out

    def set_entry(self, kind, cid, index, second, value):
        if isinstance(value, str):
            text = value.encode() + b"\x00"
            body = struct.pack("<IIIII", kind, cid, index, second, 1) + struct.pack("<I", len(text)) + text
        else:
            body = struct.pack("<IIIIId", kind, cid, index, second, 0, value)
        self.send(SET_ENTRY, body)
        r = self.reply()
        assert r.command == SET_ENTRY and len(r.body) == 4, (r.command, r.body)
        return r.take("I")

    def buffer_pages(self, entries):
        """Command 16 for (index, page); per entry (index, None) or (index,
        (size, type, alignment, position, offset, bytes))."""
        body = struct.pack("<i", len(entries)) + b"".join(struct.pack("<iI", *e) for e in entries)
        self.send(BUFFER_PAGE, body)
        r = self.reply()
        assert r.command == BUFFER_PAGE, r.command
        out = []
        for _ in range(r.take("I")):
            index, size = r.take("iI")
            if size == 0xFFFFFFFF:
                out.append((index, None))
                continue
            btype, align, pos, offset, length = r.take("IIIII")
            data = r.body[r.at:r.at + length]
            r.at += length
            out.append((index, (size, btype, align, pos, offset, data)))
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
