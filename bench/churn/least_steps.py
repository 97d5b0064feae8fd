#!/usr/bin/env python3
"""Reads the --steps files of runs of one churn game (the same shape, count
and frames) and prints the collector's worst step taking each frame's least
step over the runs: a step slowed by the host taking the processor away in
one run reads its cost in another, while a step that does more work at a
frame does it in every run.

usage: least_steps.py LABEL FILE...
"""
import sys


def read_steps(path):
    steps = {}
    with open(path) as lines:
        for line in lines:
            frame, cpu, wall = line.split()
            steps[int(frame)] = (float(cpu), float(wall))
    return steps


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    label, paths = sys.argv[1], sys.argv[2:]
    runs = [read_steps(path) for path in paths]
    frames = sorted(set.intersection(*(set(run) for run in runs)))
    if not frames:
        sys.exit("least_steps.py: the runs share no frame")
    cpu = {f: min(run[f][0] for run in runs) for f in frames}
    wall = {f: min(run[f][1] for run in runs) for f in frames}
    worst_cpu = max(frames, key=cpu.get)
    worst_wall = max(frames, key=wall.get)
    cpu99 = sorted(cpu.values())[len(frames) * 99 // 100]
    print(f"quoxel {label}: each frame's least step over {len(runs)} runs: worst {wall[worst_wall]:.3f} ms "
          f"by wall clock (frame {worst_wall}), {cpu[worst_cpu]:.3f} ms of the main thread's CPU time "
          f"(frame {worst_cpu}), 99th percentile {cpu99:.3f} ms")


main()
