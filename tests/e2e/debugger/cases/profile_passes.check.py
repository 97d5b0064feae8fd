#!/usr/bin/env python3
# Reads the profile report profile_passes.game left in the save area under the
# home given and names which sections of the collision and drawing passes
# it holds.
import os
import sys

found = [os.path.join(d, "prof.txt") for d, _, files in os.walk(sys.argv[1]) if "prof.txt" in files]
print("dumps in the save area:", len(found))
names = {line.split()[0] for line in open(found[0]).read().split("\n")[8:] if line}
for section in ["[HandleCollision]", "[Collision_Instance]", "[PreciseCollision]", "[Compute_BoundingBox]",
                "[DrawRoom]", "[DrawTheRoom]"]:
    print(section, "present" if section in names else "missing")
print("sprite draw", "present" if names & {"[SpriteDraw]", "[SpriteDrawSimple]"} else "missing")
