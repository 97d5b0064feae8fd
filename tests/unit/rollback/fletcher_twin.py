#!/usr/bin/env python3
"""Independent twin of the state checksum (a Fletcher-32 variant over signed
little-endian 16-bit words in blocks of 360, 32-bit signed arithmetic).
Writes fletcher_cases.txt: one line per case, the data in hex ("-" for
empty) and the checksum."""
import os
import random
import struct


def i32(v):
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v & 0x80000000 else v


def checksum(data):
    sum1 = sum2 = 0xFFFF
    words = [struct.unpack_from("<h", data, 2 * i)[0] for i in range(len(data) // 2)]
    for start in range(0, len(words), 360):
        for w in words[start:start + 360]:
            sum1 = i32(sum1 + w)
            sum2 = i32(sum2 + sum1)
        sum1 = i32((sum1 & 0xFFFF) + (sum1 >> 16))
        sum2 = i32((sum2 & 0xFFFF) + (sum2 >> 16))
    if len(data) % 2:
        sum1 = i32(sum1 + data[-1])
        sum2 = i32(sum2 + sum1)
    sum1 = i32((sum1 & 0xFFFF) + (sum1 >> 16))
    return ((((sum2 << 16) + sum2) & 0xFFFF0000) | (sum1 & 0xFFFFFFFF)) & 0xFFFFFFFF


def main():
    rng = random.Random(96)
    cases = [b"", b"\x01", b"abc", b"\xff\xff", b"\x00\x80" * 3, bytes(range(256))]
    for n in (719, 720, 721, 1000, 5001):
        cases.append(bytes(rng.randrange(256) for _ in range(n)))
    cases.append(b"\xff" * 4000)
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fletcher_cases.txt")
    with open(out, "w") as f:
        for data in cases:
            f.write("%s %08x\n" % (data.hex() or "-", checksum(data)))


if __name__ == "__main__":
    main()
