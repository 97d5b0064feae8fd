#!/usr/bin/env python3
"""Checks that every source and header compiles on its own.

The test builds compile their sources in batches (QX_UNITY): a batch is one
unit, so a file that forgot an include still compiles there when an earlier
file of its batch made the include, and fails only in a build one file at a
time, which is how a user building by hand compiles it.

Reads BUILD/compile_commands.json of a batched build that has been built
(its precompiled headers exist), takes the sources each batch holds from the
batch's own file, and compiles each source with its batch's command under
-fsyntax-only; then each header of the tree alone, included by an otherwise
empty unit, with the command of the unit nearest to it in the tree. Sources
a batch does not hold are compiled alone by the build itself and left out.

  check-compiles-alone.py [--headers-only] BUILD [JOBS]

--headers-only leaves the sources out: a second compiler's pass over the
headers (clang's, in the sanitizer build) finds a header that leans on what
the other's standard headers happen to bring along.
"""
import json
import os
import re
import shlex
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)


def compiler_args(entry):
    """The compiler's own arguments of a compile command: the launcher
    (cmake -E env ... ccache) dropped, and no output, dependency file or
    input, so that the caller names the input and -fsyntax-only."""
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    for i, arg in enumerate(args):
        name = os.path.basename(arg)
        if name.startswith(("c++", "g++", "clang++")) or name in ("cc", "gcc", "clang"):
            args = args[i:]
            break
    kept, skip = [], False
    for arg in args:
        if skip:
            skip = False
        elif arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif arg in ("-c", "-MD", "-MMD") or arg == entry["file"]:
            pass
        else:
            kept.append(arg)
    return kept


def tracked_headers(root):
    out = subprocess.run(["git", "-C", root, "ls-files", "*.h"], capture_output=True, text=True, check=True)
    return [os.path.join(root, path) for path in out.stdout.split()]


def nearest(path, units):
    """The unit sharing the longest folder prefix with path."""
    best, best_len = None, -1
    for unit in units:
        common = len(os.path.commonpath([os.path.dirname(path), os.path.dirname(unit[0])]))
        if common > best_len:
            best, best_len = unit, common
    return best


def main():
    argv = sys.argv[1:]
    headers_only = "--headers-only" in argv
    argv = [arg for arg in argv if arg != "--headers-only"]
    if not argv:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build = os.path.abspath(argv[0])
    jobs = int(argv[1]) if len(argv) > 1 else os.cpu_count()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)

    # (file, args, directory, stdin): stdin is the unit's text when the file
    # is a header compiled through an empty unit.
    work, units, seen = [], [], set()
    for entry in entries:
        args, directory = compiler_args(entry), entry["directory"]
        if "/Unity/unity_" in entry["file"]:
            with open(entry["file"]) as f:
                batch = INCLUDE.findall(f.read())
            for source in batch:
                if source not in seen:
                    seen.add(source)
                    if not headers_only:
                        work.append((source, args + ["-fsyntax-only", source], directory, None))
                    units.append((source, args, directory))
        elif entry["file"].startswith(root + "/"):
            units.append((entry["file"], args, directory))
    if not units:
        print(f"check-compiles-alone: no compile commands in {build}", file=sys.stderr)
        return 2
    headers = tracked_headers(root)
    for header in headers:
        _, args, directory = nearest(header, units)
        work.append((header, args + ["-fsyntax-only", "-x", "c++", "-"], directory, f'#include "{header}"\n'))

    def compile_one(item):
        path, args, directory, stdin = item
        run = subprocess.run(args, cwd=directory, input=stdin, capture_output=True, text=True)
        return path, run.returncode, run.stderr

    started = time.time()
    with ThreadPoolExecutor(jobs) as pool:
        results = list(pool.map(compile_one, work))
    failed = [r for r in results if r[1] != 0]
    for path, _, stderr in failed:
        print(f"{os.path.relpath(path, root)} does not compile on its own:")
        lines = [line for line in stderr.splitlines() if "error" in line]
        print("\n".join("    " + line for line in (lines or stderr.splitlines())[:8]))
    sources = len(work) - len(headers)
    print(f"check-compiles-alone: {sources} batched sources and {len(headers)} headers, "
          f"{len(failed)} do not compile on their own ({time.time() - started:.0f} s)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
