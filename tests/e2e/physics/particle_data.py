#!/usr/bin/env python3
"""The bytes particle_data.game expects from physics_particle_get_data with
data flags 31, built with struct: 4 untouched zero bytes (the buffer's
position when the call is made), then per particle the flags (u32), the
position and velocity in pixels (f32 pairs), the colour packed a<<24 | r<<16
| g<<8 | b (u32) and the category (s32). The group is a box of half size
10 x 4 px at (100, 50) on a room scale of 0.125 m a pixel with particles of
radius 4 px: a grid of stride 0.75 x 8 px = 6 px keeps x = 94, 100, 106 at
y = 50."""
import base64
import struct

data = b"\0" * 4
for x in (94.0, 100.0, 106.0):
    data += struct.pack("<IffffIi", 0, x, 50.0, 0.0, 0.0, 255 << 24 | 255 << 16, 3)
print(len(data), base64.b64encode(data).decode())
