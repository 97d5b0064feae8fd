#!/usr/bin/env python3
"""An independent model of the particle rules (gravity, the pair pressure and
damping term, integration) without bodies, in double precision. It prints
the positions in pixels that PhysicsParticlesTest expects after the frames.

Rules: v += g * gravity_scale * dt; for each pair closer than the diameter d,
w = 1 - r/d, approach = max(0, -(vj - vi).n), share = 0.05 * w * d / dt +
damping * w * approach, each of the two takes half of it away from the other
(read from the velocities after gravity, applied after all pairs); then
p += v * dt."""
import math

SCALE = 0.1          # metres a pixel
DT = 1.0 / 60
G = (0.0, 10.0)


def run(particles, frames, radius=0.5, damping=1.0, gravity_scale=1.0):
    p = [[x * SCALE, y * SCALE] for x, y, _, _ in particles]
    v = [[vx * SCALE, vy * SCALE] for _, _, vx, vy in particles]
    d = 2 * radius
    for _ in range(frames):
        for vi in v:
            vi[0] += G[0] * gravity_scale * DT
            vi[1] += G[1] * gravity_scale * DT
        dv = [[0.0, 0.0] for _ in p]
        for i in range(len(p)):
            for j in range(i + 1, len(p)):
                dx, dy = p[j][0] - p[i][0], p[j][1] - p[i][1]
                r = math.hypot(dx, dy)
                if not (0 < r < d):
                    continue
                nx, ny = dx / r, dy / r
                w = 1 - r / d
                approach = max(0.0, -((v[j][0] - v[i][0]) * nx + (v[j][1] - v[i][1]) * ny))
                share = 0.05 * w * d / DT + damping * w * approach
                dv[i][0] -= 0.5 * share * nx
                dv[i][1] -= 0.5 * share * ny
                dv[j][0] += 0.5 * share * nx
                dv[j][1] += 0.5 * share * ny
        for i in range(len(p)):
            v[i][0] += dv[i][0]
            v[i][1] += dv[i][1]
            p[i][0] += v[i][0] * DT
            p[i][1] += v[i][1] * DT
    return [(x / SCALE, y / SCALE) for x, y in p]


if __name__ == "__main__":
    start = [(0, 0, 0, 0), (6, 0, 0, 0), (100, 0, 30, -20), (200, 0, 0, 0), (200, 3, 0, 0)]
    for frames in (1, 30):
        print(frames, ["(%.5f, %.5f)" % q for q in run(start, frames)])
