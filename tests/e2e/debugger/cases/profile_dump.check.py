#!/usr/bin/env python3
# Reads the profile dump profile_dump.game left in the save area under the
# home given: its frame count is the game's 300 steps, and its rows are the
# step event's code unit, [DoAStep] and abs, called 1, 1 and 3 times a frame,
# and the frame's passes: once a frame, the step-event pass three times,
# those after the step event one frame less (the last frame ends the game
# in its step event). How often the deferred changes are applied depends on
# the room's draw passes: that row is only shown present.
import os
import re
import sys

found = [os.path.join(d, "prof.txt") for d, _, files in os.walk(sys.argv[1]) if "prof.txt" in files]
print("dumps in the save area:", len(found))
lines = open(found[0]).read().split("\n")
assert lines[0].endswith(" (Linux)") and lines[1] == "", lines[:2]
print(lines[2])
assert lines[6] == "" and lines[7].split() == ["CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME"], lines[6:8]
rows = {}
for line in lines[8:]:
    if line:
        m = re.fullmatch(r"(\S+) +(\d+\.\d{3}) +(\d+\.\d{3}) +(\d+\.\d{3})", line)
        assert m, line
        rows[m.group(1)] = m.group(4)
for name in sorted(rows):
    print("row", name, "present" if name == "[UpdateActiveLists]" else "calls/frame " + rows[name])
