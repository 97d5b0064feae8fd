#!/usr/bin/env python3
"""An independent model of the time-source rules, compared with the runner.

Random mixed schedules (seconds and frames, trees, pauses, stops, resets,
restarts, periods that do not divide the update interval) are run through
this model and through the runner's tree (the schedule test of the
time-source unit tests, given the schedule and a log path), and the two logs
must agree line by line: every callback with what its source read, then each
source's final state.

Usage: model.py TEST_PROGRAM [SCHEDULES]
"""
import os
import random
import subprocess
import sys
import tempfile

INITIAL, ACTIVE, PAUSED, STOPPED = 0, 1, 2, 3
SECONDS, FRAMES = 0, 1


class Source:
    def __init__(self, tag, parent, units, period, reps):
        self.tag = tag
        self.parent = parent
        self.children = []
        self.units = units
        if units == FRAMES:
            self.period = max(int(max(period, 1.0)), 1)
        else:
            self.period = max(int(max(period, 1e-6) * 1000000.0), 1)
        self.reps = reps
        self.remaining = reps
        self.completed = 0
        self.elapsed = 0
        self.state = INITIAL


class Model:
    def __init__(self):
        self.game = Source(-1, None, FRAMES, 1, -1)
        self.game.state = ACTIVE
        self.glob = Source(-2, None, FRAMES, 1, -1)
        self.sources = {}
        self.update = 0
        self.log = []

    def create(self, tag, parent, units, period, reps):
        p = self.game if parent == -1 else self.glob if parent == -2 else self.sources[parent]
        s = Source(tag, p, units, period, reps)
        p.children.append(s)
        self.sources[tag] = s

    # Time passes into every source of a root's tree; only active ones count.
    def add_time(self, s, amount):
        if s.state == ACTIVE:
            s.elapsed += 1 if s.units == FRAMES else amount
        for c in s.children:
            self.add_time(c, amount)

    def walk(self, s):
        for c in list(s.children):
            if c.state == ACTIVE and c.elapsed >= c.period:
                c.completed += 1
                if c.remaining > 0:
                    c.remaining -= 1
                if c.remaining != 0:
                    c.elapsed %= c.period
                else:
                    c.elapsed = c.period
                    c.state = STOPPED
                self.log.append("fire %d %d %d %d %d" % (self.update, c.tag, c.state, c.completed, c.remaining))
            self.walk(c)

    def step(self, delta):
        self.update += 1
        # The global root gets real time (the test feeds the delta as that
        # too) and is walked first, then the game root.
        for c in self.glob.children:
            self.add_time(c, delta)
        for c in self.game.children:
            self.add_time(c, delta)
        self.walk(self.glob)
        self.walk(self.game)

    def subtree(self, s):
        yield s
        for c in s.children:
            yield from self.subtree(c)

    def start(self, s):
        if s.remaining == 0:
            s.state = INITIAL
            s.elapsed = 0
            s.remaining = s.reps
        for d in self.subtree(s):
            d.state = ACTIVE

    def stop(self, s):
        for d in self.subtree(s):
            if d.state != INITIAL and d.remaining != 0:
                d.state = STOPPED
                d.elapsed = 0

    def pause(self, s):
        for d in self.subtree(s):
            if d.state == ACTIVE:
                d.state = PAUSED

    def resume(self, s):
        for d in self.subtree(s):
            if d.state == PAUSED:
                d.state = ACTIVE

    def reset(self, s):
        for d in self.subtree(s):
            d.state = INITIAL
        s.elapsed = 0
        s.remaining = s.reps
        s.completed = 0

    def final(self):
        for tag, s in self.sources.items():
            left = max(s.period - s.elapsed, 0)
            shown = left / 1000000.0 if s.units == SECONDS else float(left)
            self.log.append("final %d %d %d %d %.6f" % (tag, s.state, s.completed, s.remaining, shown))


def make_schedule(rng):
    lines = []
    tags = []
    for tag in range(rng.randint(3, 9)):
        parent = rng.choice([-1, -1, -2] + tags)
        units = rng.choice([SECONDS, FRAMES])
        if units == FRAMES:
            period = rng.choice([1, 2, 2.7, 3, 5, 0.5])
        else:
            period = rng.choice([0.005, 0.02, 0.03, 0.05, 0.1, 0.0333])
        reps = rng.choice([-1, 1, 2, 3, 5])
        lines.append("create %d %d %d %r %d" % (tag, parent, units, period, reps))
        tags.append(tag)
    for tag in tags:
        if rng.random() < 0.8:
            lines.append("start %d" % tag)
    for _ in range(rng.randint(20, 80)):
        r = rng.random()
        if r < 0.7:
            lines.append("update %d" % rng.choice([16667, 16667, 20000, 33333, 5000, 100000]))
        else:
            lines.append("%s %d" % (rng.choice(["start", "stop", "pause", "resume", "reset"]), rng.choice(tags)))
    return lines


def run_model(lines):
    m = Model()
    for line in lines:
        words = line.split()
        if words[0] == "create":
            m.create(int(words[1]), int(words[2]), int(words[3]), float(words[4]), int(words[5]))
        elif words[0] == "update":
            m.step(int(words[1]))
        else:
            getattr(m, words[0])(m.sources[int(words[1])])
    m.final()
    return m.log


def main():
    program = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    rng = random.Random(20261229)
    with tempfile.TemporaryDirectory() as work:
        schedule_path = os.path.join(work, "schedule.txt")
        log_path = os.path.join(work, "log.txt")
        for n in range(count):
            lines = make_schedule(rng)
            with open(schedule_path, "w") as f:
                f.write("\n".join(lines) + "\n")
            env = dict(os.environ, TS_SCHEDULE=schedule_path, TS_LOG=log_path)
            run = subprocess.run([program, "--gtest_filter=TimeSourceTest.ScheduleFromTheModel"], env=env,
                                 capture_output=True, text=True)
            if run.returncode != 0:
                print(run.stdout + run.stderr)
                print("schedule %d failed to run:\n%s" % (n, "\n".join(lines)))
                return 1
            with open(log_path) as f:
                got = f.read().splitlines()
            want = run_model(lines)
            if got != want:
                for i in range(max(len(got), len(want))):
                    g = got[i] if i < len(got) else "(nothing)"
                    w = want[i] if i < len(want) else "(nothing)"
                    if g != w:
                        print("schedule %d differs at line %d: runner '%s', model '%s'" % (n, i + 1, g, w))
                        break
                print("\n".join(lines))
                return 1
    print("the model agrees on %d schedules" % count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
