#!/usr/bin/env python3
"""Reads and writes hiscore.dat as the file format describes it: the magic
"HISC", the file's length, then ten entries of a name length, the name
padded with 0xF0 to a multiple of 4 and the score, all little-endian.

  hiscore.py check FILE NAME:SCORE...   the file must hold exactly these ten
                                        entries, padded and sized correctly
  hiscore.py write FILE                 writes a file whose third entry has a
                                        300-byte name, so reading ends there
"""
import struct
import sys


def parse(data):
    if data[:4] != b"HISC":
        raise ValueError("magic is %r" % data[:4])
    (length,) = struct.unpack_from("<i", data, 4)
    if length != len(data):
        raise ValueError("stated length %d, file %d bytes" % (length, len(data)))
    entries, at = [], 8
    for place in range(1, 11):
        (n,) = struct.unpack_from("<i", data, at)
        at += 4
        name = ""
        if n > 0:
            name = data[at:at + n].decode()
            padded = (n + 3) // 4 * 4
            padding = data[at + n:at + padded]
            if padding != b"\xf0" * (padded - n):
                raise ValueError("place %d: padding %r" % (place, padding))
            at += padded
        (score,) = struct.unpack_from("<i", data, at)
        at += 4
        entries.append((name, score))
    if at != len(data):
        raise ValueError("%d bytes after the ten entries" % (len(data) - at))
    return entries


def entry(name, score):
    raw = name.encode()
    padded = raw + b"\xf0" * ((len(raw) + 3) // 4 * 4 - len(raw))
    return struct.pack("<i", len(raw)) + padded + struct.pack("<i", score)


def main():
    command, path = sys.argv[1], sys.argv[2]
    if command == "check":
        expected = []
        for item in sys.argv[3:]:
            name, score = item.rsplit(":", 1)
            expected.append((name, int(score)))
        with open(path, "rb") as f:
            entries = parse(f.read())
        if entries != expected:
            print("hiscore.dat holds %s,\nexpected %s" % (entries, expected))
            return 1
        print("hiscore.dat: ten entries as expected")
        return 0
    if command == "write":
        body = entry("zed", 500) + entry("yves", 400) + entry("x" * 300, 300) + entry("wes", 200) * 7
        with open(path, "wb") as f:
            f.write(b"HISC" + struct.pack("<i", 8 + len(body)) + body)
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
