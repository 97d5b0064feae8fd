#!/usr/bin/env python3
"""Live particle counts of streaming and bursting emitters, step by step,
for ParticleStreamTest.cpp, worked out on their own from the rules where no
random draw decides anything: every particle lives exactly `life` steps (its
age goes up by one at the start of each step and it dies when the age reaches
the life), a delay of whole frames counts down first and emits once when it
runs out, then the interval counts down and emits each time it runs out (and
starts again), and a burst emitter never emits by itself once its delay is
over. Run it to print the table the test holds.
"""

CONFIGS = [
    # name, life, number, delay, interval, burst, steps
    ("every step", 5, 1, 0, 0, False, 12),
    ("delay 30 interval 10", 100, 1, 30, 10, False, 60),
    ("interval 3 of 2", 4, 2, 0, 3, False, 14),
    ("delay then burst", 10, 3, 6, 0, True, 20),
    ("burst no delay", 10, 3, 0, 0, True, 8),
    ("short life 1", 1, 2, 0, 0, False, 6),
]


def run(life, number, delay, interval, burst, steps):
    remaining = interval
    ages = []
    counts, emitted_at = [], []
    for step in range(1, steps + 1):
        ages = [a + 1 for a in ages]
        ages = [a for a in ages if a < life]
        if delay > 0:
            delay -= 1
            if delay <= 0:
                ages += [0] * number
                emitted_at.append(step)
        elif not burst:
            remaining -= 1
            if remaining <= 0:
                ages += [0] * number
                emitted_at.append(step)
                remaining = interval
        counts.append(len(ages))
    return counts, emitted_at


if __name__ == "__main__":
    for name, life, number, delay, interval, burst, steps in CONFIGS:
        counts, emitted = run(life, number, delay, interval, burst, steps)
        print('    {"%s", %d, %d, %d, %d, %s, {%s}, {%s}},' % (
            name, life, number, delay, interval, "true" if burst else "false",
            ", ".join(map(str, counts)), ", ".join(map(str, emitted))))
