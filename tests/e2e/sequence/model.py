#!/usr/bin/env python3
"""Independent models of the keyframe search and of curve sampling, compared
with the runner.

Search: seeded random stores (keyframes in frame order with a gap after
each, so that only the keyframe a bisection lands on can touch the start of
a move) and random moves, heads often on keyframe starts, ends, 0 and the
sequence length, in every play mode; each range is found by testing every
keyframe against the rule (forward: starts before the far end, or on it at
the end of the sequence when inclusive, and has not ended before the near
end; backward the mirror image), in single precision.

Curves: random linear, centripetal Catmull-Rom and Bezier channels sampled
here with numpy in single precision (double where the sampling keeps knots
and weights in double) and compared sample by sample.

Usage: model.py TEST_PROGRAM [CASES]
"""
import math
import os
import random
import subprocess
import sys
import tempfile

import numpy as np

f32 = np.float32


def in_range(keys, incl, a, b, direction, end_frame):
    """One uninterrupted move: (found, first, last) by testing every keyframe."""
    if not keys:
        return False, -1, -1
    lo, hi = (a, b) if a < b else (b, a)
    if direction > 0:
        include_lo, include_hi = True, incl and hi == end_frame
    else:
        include_lo, include_hi = incl and lo == 0, True
    passed = []
    for i, (frame, length) in enumerate(keys):
        end = f32(frame + length)
        starts = frame < hi or (frame == hi and include_hi)
        not_ended = end > lo or (end == lo and include_lo)
        if starts and not_ended:
            passed.append(i)
    if not passed:
        return False, -1, -1
    s, l = min(passed), max(passed)
    return (True, l, s) if a > b else (True, s, l)


def crossed(keys, mode, incl, wrapped, step_scale, length, p, h, d):
    out = [-1, -1, -1, -1]

    def r(slot, *args):
        found, first, last = in_range(keys, *args)
        if found:
            out[slot], out[slot + 2] = first, last
        return found

    if mode == 0:
        found = r(0, incl, p, h, d, length)
    elif mode == 1:
        if d > 0 and (p > h or wrapped):
            a = not (p == length and incl) and r(0, incl, p, length, d, length)
            found = r(1, incl, f32(0), h, d, length) or a
        elif d <= 0 and (h > p or wrapped):
            a = not (p == 0 and incl) and r(0, incl, p, f32(0), d, length)
            found = r(1, incl, length, h, d, length) or a
        else:
            found = r(0, incl, p, h, d, length)
    elif mode == 2:
        near = f32(f32(f32(1) / step_scale) * f32(0.99)) if step_scale > 0 else f32(0)
        if d > 0 and (p > h or wrapped or f32(h - p) < near):
            a = not (p <= 0 and incl) and r(0, False, p, f32(0), -d, f32(-1))
            found = r(1, incl, f32(0), h, d, length) or a
        elif d <= 0 and (h > p or wrapped or f32(p - h) < near):
            a = not (length <= p and incl) and r(0, False, p, length, -d, f32(-1))
            found = r(1, incl, length, h, d, length) or a
        else:
            found = r(0, False, p, h, d, f32(-1))
    else:
        found = False
    # outputs in the order first0 last0 first1 last1
    return [1 if found else 0, out[0], out[2], out[1], out[3]]


def text(x):
    return repr(float(f32(x)))


def search_cases(rng, count):
    cases = []
    for _ in range(count):
        keys = []
        frame = f32(rng.choice([0, rng.uniform(0, 3)]))
        for _ in range(rng.randint(0, 9)):
            length = f32(rng.choice([0, 0, 1, rng.uniform(0, 4)]))
            keys.append((frame, length))
            frame = f32(frame + length + f32(rng.choice([0.5, 1, rng.uniform(0.1, 3)])))
        length = f32(rng.choice([frame, frame + 1, rng.uniform(1, 30), 10]))
        marks = [f32(0), length] + [k[0] for k in keys] + [f32(k[0] + k[1]) for k in keys]

        def head():
            if rng.random() < 0.5:
                return rng.choice(marks)
            return f32(rng.uniform(0, float(length)))

        mode = rng.choice([0, 1, 2, 2, 3])
        step = f32(rng.choice([0, 1, 0.5, 2, rng.uniform(0.1, 5)]))
        cases.append((keys, mode, rng.random() < 0.5, rng.random() < 0.3, step, length, head(), head(),
                      f32(rng.choice([1, -1, 0.5, -2]))))
    return cases


def catmull_rom(points, iterations):
    n = len(points)
    if n < 2:
        return []
    low, high = f32(3.4028235e38), f32(1.17549435e-38)
    for _, v, *_ in points:
        low, high = min(low, f32(v)), max(high, f32(v))
    rng_ = f32(high - low) if f32(high - low) > 1 else f32(1)
    work = [(f32(x), f32(f32(f32(v) - low) / rng_)) for x, v, *_ in points]
    work = [work[0]] + work + [work[-1]]

    def step(a, b):
        dx, dy = float(b[0]) - float(a[0]), float(b[1]) - float(a[1])
        sq = dx * dx + dy * dy
        return math.pow(sq if sq != 0 else 0.0001, 0.25)

    def blend(ta, tb, t, p, q):
        span = tb - ta
        return (f32(((tb - t) * float(p[0]) + (t - ta) * float(q[0])) / span),
                f32(((tb - t) * float(p[1]) + (t - ta) * float(q[1])) / span))

    out = []
    for i in range(n - 1):
        p0, p1, p2, p3 = work[i:i + 4]
        t0 = 0.0
        t1 = t0 + step(p0, p1)
        t2 = t1 + step(p1, p2)
        t3 = t2 + step(p2, p3)
        prev = p1[0]
        for j in range(iterations):
            t = t1 + j * (t2 - t1) / iterations
            a1, a2, a3 = blend(t0, t1, t, p0, p1), blend(t1, t2, t, p1, p2), blend(t2, t3, t, p2, p3)
            b1, b2 = blend(t0, t2, t, a1, a2), blend(t1, t3, t, a2, a3)
            q = blend(t1, t2, t, b1, b2)
            x = min(max(q[0], prev), p2[0])
            prev = x
            out.append((x, f32(f32(q[1] * rng_) + low)))
    out.append((f32(points[-1][0]), f32(points[-1][1])))
    return out


def bezier(points, iterations):
    if len(points) < 2:
        return []
    out = []
    if iterations >= 1:
        s = 2 * iterations
        st = f32(f32(1) / f32(s))
        for a, b in zip(points, points[1:]):
            p0 = (f32(a[0]), f32(a[1]))
            p1 = (f32(p0[0] + f32(a[4])), f32(p0[1] + f32(a[5])))
            p3 = (f32(b[0]), f32(b[1]))
            p2 = (f32(p3[0] + f32(b[2])), f32(p3[1] + f32(b[3])))
            for j in range(s):
                u = f32(f32(j) * st)
                v = f32(1) - u
                w0 = v * v * v
                w1 = f32(3) * v * v * u
                w2 = f32(3) * v * u * u
                w3 = u * u * u
                out.append((w0 * p0[0] + w1 * p1[0] + w2 * p2[0] + w3 * p3[0],
                            w0 * p0[1] + w1 * p1[1] + w2 * p2[1] + w3 * p3[1]))
    out.append((f32(points[-1][0]), f32(points[-1][1])))
    return out


def samples(kind, iterations, points):
    if kind == 1:
        return catmull_rom(points, iterations)
    if kind == 2:
        return bezier(points, iterations)
    return [(f32(p[0]), f32(p[1])) for p in points]


def curve_cases(rng, count):
    cases = []
    for _ in range(count):
        n = rng.randint(1, 6)
        xs = sorted(rng.uniform(0, 1) for _ in range(n))
        if rng.random() < 0.3:
            xs[0] = 0.0
        points = []
        for x in xs:
            v = rng.choice([rng.uniform(-50, 50), rng.uniform(-1, 0), rng.uniform(0, 1), 0.0])
            handles = [rng.uniform(-0.3, 0.3) for _ in range(4)]
            points.append(tuple(float(f32(c)) for c in [x, v] + handles))
        if rng.random() < 0.2 and n > 1:
            points[1] = points[0]  # a repeated point: a zero knot step
        cases.append((rng.choice([0, 1, 2]), rng.choice([1, 2, 5, 16]), points))
    return cases


def run(program, variable, lines):
    with tempfile.TemporaryDirectory() as folder:
        cases = os.path.join(folder, "cases.txt")
        answers = os.path.join(folder, "answers.txt")
        with open(cases, "w") as f:
            f.write("\n".join(lines) + "\n")
        env = dict(os.environ, QX_SEQUENCE_ANSWERS=answers)
        env[variable] = cases
        test = "ModelCases.KeyframeSearch" if "SEARCH" in variable else "ModelCases.CurveSampling"
        subprocess.run([program, "--gtest_filter=" + test], env=env, check=True, stdout=subprocess.DEVNULL)
        with open(answers) as f:
            return f.read().splitlines()


def main():
    program = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 4000
    rng = random.Random(85)
    failures = 0

    searches = search_cases(rng, count)
    lines = []
    for keys, mode, incl, wrapped, step, length, p, h, d in searches:
        fields = [str(mode), str(int(incl)), str(int(wrapped)), text(step), text(length), text(p), text(h), text(d),
                  str(len(keys))] + [text(v) for k in keys for v in k]
        lines.append(" ".join(fields))
    for case, line, answer in zip(searches, lines, run(program, "QX_SEQUENCE_SEARCH_CASES", lines)):
        expected = " ".join(str(v) for v in crossed(*case))
        if answer != expected:
            failures += 1
            if failures <= 10:
                print("search %s: runner %s, model %s" % (line, answer, expected))

    curves = curve_cases(rng, count // 4)
    lines = [" ".join([str(k), str(it), str(len(pts))] + [repr(v) for p in pts for v in p]) for k, it, pts in curves]
    for (kind, iterations, points), line, answer in zip(curves, lines, run(program, "QX_SEQUENCE_CURVE_CASES", lines)):
        got = answer.split()
        expected = samples(kind, iterations, points)
        values = [float(v) for v in got[1:]]
        ok = int(got[0]) == len(expected)
        for i, (x, y) in enumerate(expected):
            if not ok:
                break
            for mine, theirs in ((float(x), values[2 * i]), (float(y), values[2 * i + 1])):
                if abs(mine - theirs) > 1e-6 * max(1.0, abs(mine)):
                    ok = False
        if not ok:
            failures += 1
            if failures <= 10:
                print("curve %s:\n  runner %s\n  model  %d %s" % (line, answer, len(expected),
                                                                  " ".join("%.9g %.9g" % p for p in expected)))
    print("%d searches, %d curves, %d disagreements" % (len(searches), len(curves), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
