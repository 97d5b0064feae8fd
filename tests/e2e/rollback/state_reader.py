#!/usr/bin/env python3
"""Reads rollback game states, written from the state format's tables alone:
frame u64, room s32, instance count s32, the instance records, the input
bytes and the 72-byte random state. Takes the hex dumps a sync test prints
(between the dashed lines, after the summary) from standard input, or a zlib
stream with --zlib FILE, and checks that each state decodes field by field
to its last byte. Prints one line per state: frame, room, instances and the
members of each instance."""
import struct
import sys
import zlib


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.pos + size > len(self.data):
            raise ValueError("state ends inside a field at byte %d" % self.pos)
        value = struct.unpack_from("<" + fmt, self.data, self.pos)
        self.pos += size
        return value[0] if len(value) == 1 else value

    def text(self):
        end = self.data.index(b"\0", self.pos)
        value = self.data[self.pos:end].decode("utf-8", "replace")
        self.pos = end + 1
        return value


KIND_MASK = 0xFFFFFF


def read_value(r):
    kind_word = r.take("I")
    kind = kind_word & KIND_MASK
    if kind in (0, 13):
        return r.take("d")
    if kind == 1:
        return r.text()
    if kind == 2:
        tag = r.take("B")
        if tag == 3:
            r.take("i")
            return []
        if tag in (0,):
            node = r.take("i")
            return ["node%d" % node] + [read_value(r) for _ in range(r.take("i"))]
        if tag == 1:
            return "seen%d" % r.take("i")
        return "root"
    if kind in (3, 10):
        return r.take("Q")
    if kind in (5, 12):
        return None
    if kind == 6:
        if r.take("i") == 1:
            return "no object"
        object_kind = r.take("i")
        if object_kind == 1:
            return ("instance", r.take("i"), r.take("i"))
        tag = r.take("B")
        if tag == 0:
            r.take("i")
            node = {"kind": object_kind}
            node.update(read_object_content(r, object_kind))
            node["members"] = read_members(r)
            return node
        if tag == 1:
            return "seen%d" % r.take("i")
        return "root"
    if kind == 7:
        return r.take("i")
    if kind == 15:
        # The reference kind, then the record position (instances) or index.
        return ("ref", r.take("I"), r.take("i"))
    return "unwritable kind %d" % kind


def read_curve_point(r):
    # posx, value, incoming handle x and y, outgoing handle x and y
    return [r.take("f") for _ in range(6)]


def read_curve_channel(r):
    name, curve_type, iterations = r.text(), r.take("i"), r.take("i")
    return {"name": name, "type": curve_type, "iterations": iterations,
            "points": [read_curve_point(r) for _ in range(r.take("i"))]}


def read_object_content(r, object_kind):
    """What a first occurrence holds before its members, by object kind."""
    if object_kind == 3:
        function = r.take("i")
        bound = read_value(r) if r.take("i") == 1 else None
        return {"function": function, "bound": bound}
    if object_kind == 11:
        name, count, asset = r.text(), r.take("i"), r.take("i")
        return {"name": name, "asset": asset, "channels": [read_curve_channel(r) for _ in range(count)]}
    if object_kind == 12:
        return read_curve_channel(r)
    if object_kind == 13:
        return {"point": read_curve_point(r)}
    return {}


def read_members(r):
    members = {}
    for _ in range(r.take("i")):
        name = r.text()
        members[name] = read_value(r)
    return members


def read_instance(r):
    record = {}
    record["flags"], record["object"], record["sprite"] = r.take("I"), r.take("i"), r.take("i")
    floats = ["seqpos", "lastseqpos", "seqdir", "image_index", "image_speed", "xscale", "yscale", "angle", "alpha"]
    for name in floats:
        record[name] = r.take("f")
    record["blend"], record["mask"] = r.take("I"), r.take("i")
    for name in ["depth", "x", "y", "xstart", "ystart", "xprevious", "yprevious", "direction", "speed", "friction",
                 "gravity_direction", "gravity", "hspeed", "vspeed", "left", "right", "top", "bottom"]:
        record[name] = r.take("f")
    record["persistent"] = r.take("i")
    record["alarms"] = [r.take("i") for _ in range(12)]
    if r.take("i") == 1:
        # index, position, previous position, speed, scale, orientation, end
        # action, start x and y, timeline index, previous position, position
        # and speed
        record["path"] = struct.unpack_from("<ifffffiffifff", r.data, r.pos)
        r.pos += 52
    record["mouse_over"] = r.take("h")
    record["last_image_number"] = r.take("f")
    record["members"] = read_members(r)
    return record


def read_state(data, input_bytes):
    r = Reader(data)
    frame, room, count = r.take("Q"), r.take("i"), r.take("i")
    instances = [read_instance(r) for _ in range(count)]
    inputs = data[r.pos:r.pos + input_bytes]
    r.pos += input_bytes
    random_state = struct.unpack_from("<16III", data, r.pos)
    r.pos += 72
    if r.pos != len(data):
        raise ValueError("%d bytes left after the random state" % (len(data) - r.pos))
    return frame, room, instances, inputs, random_state


def dumps(lines):
    """The hex dumps of a sync test's state logs."""
    state, in_dump = [], False
    for line in lines:
        if line.startswith("--------------------------"):
            if in_dump and state:
                yield bytes(state)
            state, in_dump = [], False
            continue
        if line.startswith("state: "):
            in_dump = "waiting"
            continue
        if in_dump and line.strip() and all(len(t) == 2 for t in line.split()):
            try:
                state.extend(int(t, 16) for t in line.split())
                in_dump = True
            except ValueError:
                pass


def main():
    input_bytes = int(sys.argv[1]) if len(sys.argv) > 1 and sys.argv[1] != "--zlib" else 4
    if "--zlib" in sys.argv:
        states = [zlib.decompress(open(sys.argv[sys.argv.index("--zlib") + 1], "rb").read())]
    else:
        states = list(dumps(sys.stdin.read().splitlines()))
    if not states:
        print("no states found")
        return 1
    for data in states:
        frame, room, instances, inputs, _ = read_state(data, input_bytes)
        desc = "; ".join("object %d at (%g, %g) members %s" % (i["object"], i["x"], i["y"],
                         ",".join("%s=%s" % kv for kv in sorted(i["members"].items())
                                  if kv[0] in ("player_id", "steps", "t")))
                         for i in instances)
        print("frame %d room %d instances %d inputs %s: %s" % (frame, room, len(instances), inputs.hex(), desc))
    return 0


if __name__ == "__main__":
    sys.exit(main())
