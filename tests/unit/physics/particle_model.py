#!/usr/bin/env python3
"""An independent model of the particle rules (gravity, the pair pressure and
damping term, integration) without bodies, in double precision. It prints
the positions in pixels that PhysicsParticlesTest expects after the frames,
and, with the other particle flags' pair terms (run_flags), the positions
and colours of its flag cases.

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


# The flag bits and the pair terms of the other particle kinds, as the
# particle system's header writes them down.
WALL, SPRING, ELASTIC, VISCOUS, POWDER, TENSILE, MIXING = 4, 8, 16, 32, 64, 128, 256


def run_flags(particles, frames, radius=0.5, damping=1.0):
    """particles: dicts with x, y, vx, vy (pixels), flags, and optionally
    group (a name), strength, local (the place in the group's shape, pixels)
    and colour (r, g, b, a). Returns the positions in pixels and the colours."""
    p = [[q["x"] * SCALE, q["y"] * SCALE] for q in particles]
    flags = [q.get("flags", 0) for q in particles]
    # A wall particle is made without velocity.
    v = [[0.0, 0.0] if f & WALL else [q["vx"] * SCALE, q["vy"] * SCALE] for q, f in zip(particles, flags)]
    group = [q.get("group") for q in particles]
    strength = [q.get("strength", 1.0) for q in particles]
    local = [(q["local"][0] * SCALE, q["local"][1] * SCALE) if "local" in q else (0.0, 0.0) for q in particles]
    colour = [list(q.get("colour", (0, 0, 0, 0))) for q in particles]
    d = 2 * radius
    for _ in range(frames):
        for i, vi in enumerate(v):
            if not flags[i] & WALL:
                vi[1] += G[1] * DT
        dv = [[0.0, 0.0] for _ in p]
        dc = [[0, 0, 0, 0] for _ in p]
        for i in range(len(p)):
            for j in range(i + 1, len(p)):
                dx, dy = p[j][0] - p[i][0], p[j][1] - p[i][1]
                r = math.hypot(dx, dy)
                if not (0 < r < d):
                    continue
                wall_i, wall_j = flags[i] & WALL, flags[j] & WALL
                if wall_i and wall_j:
                    continue
                nx, ny = dx / r, dy / r
                w = 1 - r / d
                rx, ry = v[j][0] - v[i][0], v[j][1] - v[i][1]
                approach = max(0.0, -(rx * nx + ry * ny))
                either, both = flags[i] | flags[j], flags[i] & flags[j]
                apart = 0.05 * w * d / DT + damping * w * approach
                if either & POWDER:
                    apart += 0.1 * w * d / DT
                if both & TENSILE:
                    apart -= 0.08 * w * (1 - w) * d / DT
                if group[i] is not None and group[i] == group[j]:
                    if both & SPRING:
                        apart -= 0.25 * strength[i] * (r - 0.75 * d) / DT
                    if both & ELASTIC:
                        rest = math.hypot(local[j][0] - local[i][0], local[j][1] - local[i][1])
                        apart -= 0.25 * strength[i] * (r - rest) / DT
                cx, cy = -apart * nx, -apart * ny
                if either & VISCOUS:
                    cx += 0.5 * w * rx
                    cy += 0.5 * w * ry
                to_i = 0 if wall_i else (1 if wall_j else 0.5)
                to_j = 0 if wall_j else (1 if wall_i else 0.5)
                dv[i][0] += to_i * cx
                dv[i][1] += to_i * cy
                dv[j][0] -= to_j * cx
                dv[j][1] -= to_j * cy
                if both & MIXING:
                    for k in range(4):
                        step = math.trunc((colour[j][k] - colour[i][k]) * 0.5 * w)
                        dc[i][k] += step
                        dc[j][k] -= step
        for i in range(len(p)):
            for k in range(4):
                colour[i][k] = min(255, max(0, colour[i][k] + dc[i][k]))
            if flags[i] & WALL:
                v[i] = [0.0, 0.0]
                continue
            v[i][0] += dv[i][0]
            v[i][1] += dv[i][1]
            p[i][0] += v[i][0] * DT
            p[i][1] += v[i][1] * DT
    return [(x / SCALE, y / SCALE) for x, y in p], [tuple(c) for c in colour]


# The cases PhysicsParticlesTest.PairTermsOfTheFlagsFollowTheModel sets up.
def flag_cases():
    def pair(flags_a, flags_b, vx=0.0, vy=0.0, distance=6.0):
        return [dict(x=0, y=0, vx=0, vy=vy, flags=flags_a), dict(x=distance, y=0, vx=vx, vy=-vy, flags=flags_b)]
    row = [dict(x=92.5 + 7.5 * k, y=50, vx=0, vy=0, local=(-7.5 + 7.5 * k, 0)) for k in range(3)]

    def group(flags, strength):
        return [dict(q, flags=flags, group="g", strength=strength) for q in row]
    return [
        ("water pair", pair(0, 0, vy=20), 0.5),
        ("viscous and water", pair(VISCOUS, 0, vy=20), 0.5),
        ("powder and water", pair(POWDER, 0), 0.5),
        ("two tensile", pair(TENSILE, TENSILE, distance=8), 0.5),
        ("tensile and water", pair(TENSILE, 0, distance=8), 0.5),
        ("viscous beside a wall", pair(VISCOUS, WALL, vy=20), 0.5),
        ("springs at a larger radius", group(SPRING, 1.0), 0.6),
        ("elastic at a larger radius", group(ELASTIC, 0.5), 0.6),
    ]


if __name__ == "__main__":
    start = [(0, 0, 0, 0), (6, 0, 0, 0), (100, 0, 30, -20), (200, 0, 0, 0), (200, 3, 0, 0)]
    for frames in (1, 30):
        print(frames, ["(%.5f, %.5f)" % q for q in run(start, frames)])
    for name, particles, radius in flag_cases():
        for frames in (1, 20):
            positions, _ = run_flags(particles, frames, radius=radius)
            print(name, frames, ", ".join("{%.5ff, %.5ff}" % q for q in positions))
    mixed = [dict(x=0, y=0, vx=0, vy=0, flags=MIXING, colour=(201, 0, 30, 255)),
             dict(x=7, y=0, vx=0, vy=0, flags=MIXING, colour=(0, 101, 30, 150)),
             dict(x=3, y=5, vx=0, vy=0, flags=0, colour=(10, 20, 30, 40))]
    print("colours after a frame", run_flags(mixed, 1)[1])
