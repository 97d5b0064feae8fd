#!/usr/bin/env python3
"""A float32 model of the sequence playback step, printing what
cases/heads.game prints: each update advances the head by direction x speed
scale x step (the step per game frame, or per second divided by the frame
rate), then the loop mode clamps, wraps or reflects it."""
import math
import struct


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def fmt(x):
    return str(int(x)) if x == int(x) else "%.2f" % x


class Seq:
    def __init__(self, mode, length, speed, per_frame, fps=60):
        self.mode, self.length = mode, f32(length)
        self.step = f32(speed) if per_frame else f32(speed / fps)
        self.head, self.dir, self.paused, self.finished = f32(0), 1.0, False, False

    def update(self):
        if self.paused or self.finished:
            return
        self.head = f32(self.head + f32(f32(self.dir * 1.0) * self.step))
        h, L = self.head, self.length
        if self.mode == 0:
            if h <= 0:
                self.head = 0.0
                self.finished = self.dir < 0
            elif h >= L:
                self.head = L
                self.finished = self.dir > 0
        elif self.mode == 1 and (h < 0 or h >= L):
            self.head = f32(math.fmod(math.fmod(h, L) + L, L))
        elif self.mode == 2 and (h < 0 or h >= L):
            h = -h if h < 0 else h
            n = int(h / L)
            m = f32(math.fmod(math.fmod(h, L) + L, L)) if not (0 <= h < L) else h
            self.head = f32(L - m) if n % 2 else m
            self.dir = -1.0 if n % 2 else 1.0


once, loop, ping = Seq(0, 60, 30, False), Seq(1, 10, 0.75, True), Seq(2, 10, 1.25, True)
ping.head = 8.0
print("start: once %s loop %s ping %s" % (fmt(once.head), fmt(loop.head), fmt(ping.head)))
# The runner's own lines when its window first takes its size.
print("""Window Size w=640 h=480
GraphicsResetM called with g_NewWindowWidth=640 g_NewWindowHeight=480 g_WindowWidth=800 g_WindowHeight=480 \
g_ClientWidth=640 g_ClientHeight=480
This is where it would have set them fullscreen= 0, they are 640,480    displaywidth/h 1280,1024""".replace("\\\n", ""))
for frame in range(1, 131):
    for s in (once, loop, ping):
        s.update()
    if frame % 10 == 0:
        print("%d: once %s finished %d, loop %s, ping %s dir %s" % (
            frame, fmt(once.head), 1 if once.finished else 0, fmt(loop.head), fmt(ping.head), fmt(ping.dir)))
    if frame == 20:
        loop.paused = True
    if frame == 30:
        loop.paused = False
    if frame == 125:
        if once.finished:
            once.head, once.finished = 0.0, False
print("###game_end###0")
print("exit status 0")
