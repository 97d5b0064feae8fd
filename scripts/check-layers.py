#!/usr/bin/env python3
"""Holds every include of the runner's sources to the layer map.

Reads scripts/layers.txt, gives each source file the layer of the longest
pattern that matches it, and fails when a file includes a header of a higher
layer, or an include a forbid line of the map rules out, unless the
allow-list at the end of the map names that include. It also fails on an
allow entry that excuses nothing: a file that is gone, an include the file
no longer makes, or one that needs no excuse.
Also prints how many includes point upward in all and the size of the
largest include circle, where a header and the source of the same name are
one unit (A.cpp including B.h and B.cpp including A.h is a circle).

  check-layers.py                 check, print the summary
  check-layers.py --list          also print every upward include, grouped
  check-layers.py --circle        also print the units of the largest circle
"""

import argparse
import os
import re
import sys
from collections import defaultdict, namedtuple

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inc")
# The runner's own code; tests, benches, fuzzers and tools sit above all of it.
SCANNED = ("Platform", "Files", "Linux", "multiplayer", "ZZAL")
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')

Allowance = namedtuple("Allowance", "source target reason where")
Upward = namedtuple("Upward", "path line target low high allowed")
Forbid = namedtuple("Forbid", "layer outside headers reason where")


def is_outside_header(target):
    """Headers that are no file of the tree are named "<name>", as written in an angle include."""
    return target.startswith("<")


class MapError(Exception):
    pass


class Pattern:
    """A folder ("Files/Code/"), a file, or a glob where * stays inside one folder."""

    def __init__(self, text):
        self.text = text
        if text.endswith("/"):
            self.regex = re.compile(re.escape(text) + ".*")
        else:
            self.regex = re.compile("[^/]*".join(re.escape(part) for part in text.split("*")))

    def matches(self, path):
        return self.regex.fullmatch(path) is not None


class LayerMap:
    def __init__(self, path):
        self.path = path
        self.layers = []          # names, lowest first
        self.patterns = []        # (Pattern, layer index)
        self.allowed = {}         # (file, header) -> Allowance, one per file of an allow line
        self.forbids = []         # Forbid per forbid line
        self._read()

    def _read(self):
        with open(self.path, encoding="utf-8") as f:
            for number, raw in enumerate(f, 1):
                line = raw.split("#", 1)[0].strip()
                if not line:
                    continue
                where = f"{os.path.relpath(self.path, ROOT)}:{number}"
                words = line.split()
                if words[0] == "layer":
                    if len(words) != 2 or words[1] in self.layers:
                        raise MapError(f"{where}: expected 'layer NAME' with a new name")
                    self.layers.append(words[1])
                elif words[0] == "allow":
                    self._read_allow(words, raw, where)
                elif words[0] == "forbid":
                    self._read_forbid(words, raw, where)
                else:
                    if not self.layers:
                        raise MapError(f"{where}: pattern before the first layer")
                    for word in words:
                        self.patterns.append((Pattern(word), len(self.layers) - 1))

    def _read_allow(self, words, raw, where):
        if len(words) < 4 or words[-2] != "->" or "->" in words[1:-2]:
            raise MapError(f"{where}: expected 'allow FILE... -> HEADER  # reason'")
        reason = reason_of(raw, where, "an allowed include")
        # Exact names only: a pattern would excuse files that do not exist yet.
        for name in words[1:]:
            if "*" in name or name.endswith("/"):
                raise MapError(f"{where}: an allow line names files and a header, not patterns: {name}")
        for source in words[1:-2]:
            key = (source, words[-1])
            if key in self.allowed:
                raise MapError(f"{where}: {source} -> {words[-1]} is allowed already at {self.allowed[key].where}")
            self.allowed[key] = Allowance(source, words[-1], reason, where)

    def _read_forbid(self, words, raw, where):
        usage = f"{where}: expected 'forbid layer NAME -> HEADER...' or 'forbid outside PATTERN... -> HEADER...'"
        if words.count("->") != 1:
            raise MapError(usage)
        arrow = words.index("->")
        sources, headers = words[1:arrow], words[arrow + 1:]
        if len(sources) < 2 or not headers or sources[0] not in ("layer", "outside"):
            raise MapError(usage)
        layer = None
        if sources[0] == "layer":
            if len(sources) != 2 or sources[1] not in self.layers:
                raise MapError(f"{where}: 'forbid layer NAME' names one layer listed before it")
            layer = self.layers.index(sources[1])
        outside = [Pattern(text) for text in sources[1:]] if sources[0] == "outside" else []
        reason = reason_of(raw, where, "a forbid")
        self.forbids.append(Forbid(layer, outside, [Pattern(text) for text in headers], reason, where))

    def allowance_for(self, path, target):
        """The allow-list entry that covers this include, or None."""
        return self.allowed.get((path, target))

    def forbid_for(self, path, path_layer, target):
        """The forbid line that rules this include out, or None."""
        for forbid in self.forbids:
            if forbid.layer is not None and forbid.layer != path_layer:
                continue
            if any(pattern.matches(path) for pattern in forbid.outside):
                continue
            if any(pattern.matches(target) for pattern in forbid.headers):
                return forbid
        return None

    def layer_of(self, path):
        """Index of the layer of the longest matching pattern, or None."""
        best = None
        for pattern, layer in self.patterns:
            if pattern.matches(path) and (best is None or len(pattern.text) > len(best[0].text)):
                best = (pattern, layer)
        return None if best is None else best[1]


def reason_of(raw, where, what):
    reason = raw.split("#", 1)[1].strip() if "#" in raw else ""
    if not reason:
        raise MapError(f"{where}: {what} needs its reason after '#'")
    return reason


def source_files():
    files = [name for name in os.listdir(ROOT)
             if name.startswith("Quoxel") and name.endswith(SOURCE_SUFFIXES)]
    for top in SCANNED:
        for folder, _, names in os.walk(os.path.join(ROOT, top)):
            for name in names:
                if name.endswith(SOURCE_SUFFIXES):
                    files.append(os.path.relpath(os.path.join(folder, name), ROOT))
    return sorted(files)


def includes_of(path):
    """(line number, header) for each include: the tree path of a quoted include
    naming a file of the tree, else "<name>" (an angle or a system header)."""
    found = []
    with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            name = m.group(1)
            if name is None:
                found.append((number, f"<{m.group(2)}>"))
                continue
            beside = os.path.normpath(os.path.join(os.path.dirname(path), name))
            for candidate in (beside, os.path.normpath(name)):
                if os.path.isfile(os.path.join(ROOT, candidate)):
                    found.append((number, candidate))
                    break
            else:
                found.append((number, f"<{name}>"))
    return found


def unit_of(path):
    """A header and the source of the same name form one unit."""
    return os.path.splitext(path)[0]


def largest_circle(edges):
    """The largest strongly connected set of units (iterative Tarjan)."""
    index, low, on_stack, stack, best = {}, {}, set(), [], []
    counter = 0
    for start in edges:
        if start in index:
            continue
        work = [(start, iter(edges[start]))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for nxt in successors:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter
                    counter += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(edges.get(nxt, ()))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > len(best):
                    best = component
    return sorted(best)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--map", default=os.path.join(ROOT, "scripts", "layers.txt"))
    parser.add_argument("--list", action="store_true",
                        help="print every upward include, by (from layer, to layer) and by target header")
    parser.add_argument("--circle", action="store_true", help="print the units of the largest circle")
    args = parser.parse_args()

    try:
        layers = LayerMap(args.map)
    except (MapError, OSError) as e:
        print(f"layer map: {e}", file=sys.stderr)
        return 2

    files = source_files()
    problems = check_forbid_names(layers, files)
    layer = {}
    for path in files:
        layer[path] = layers.layer_of(path)
        if layer[path] is None:
            problems.append(f"{path}: no layer in the map covers this file")

    upward = []
    edges = {}         # unit -> the units it includes
    used_allowances = set()
    made = set()       # (file, header) of every include
    excused = 0        # forbidden includes an allow line names
    for path in files:
        unit = unit_of(path)
        edges.setdefault(unit, set())
        for number, target in includes_of(path):
            made.add((path, target))
            forbid = layers.forbid_for(path, layer[path], target)
            if forbid is not None:
                allowance = layers.allowance_for(path, target)
                if allowance is not None:
                    used_allowances.add(allowance)
                    excused += 1
                else:
                    problems.append(f"{path}:{number}: forbidden include of {target} "
                                    f"({forbid.where}: {forbid.reason})")
            if is_outside_header(target):
                continue
            if unit_of(target) != unit:
                edges[unit].add(unit_of(target))
            low, high = layer[path], layers.layer_of(target)
            if low is None or high is None or high <= low:
                continue
            allowance = layers.allowance_for(path, target)
            if allowance is not None:
                used_allowances.add(allowance)
            upward.append(Upward(path, number, target, low, high, allowance is not None))

    for entry in upward:
        if not entry.allowed:
            problems.append(f"{entry.path}:{entry.line}: {layers.layers[entry.low]} includes "
                            f"{layers.layers[entry.high]}: {entry.target}")
    # The allow-list only shrinks: an entry that excuses nothing fails, so the
    # change that drops an include drops its entry too.
    for allowance in layers.allowed.values():
        if allowance in used_allowances:
            continue
        entry = f"{allowance.where}: allowed {allowance.source} -> {allowance.target}"
        if allowance.source not in layer:
            problems.append(f"{entry}: no such file of the runner")
        elif not is_outside_header(allowance.target) and not os.path.isfile(os.path.join(ROOT, allowance.target)):
            problems.append(f"{entry}: no such header")
        elif (allowance.source, allowance.target) not in made:
            problems.append(f"{entry}: the file does not make this include; take it off the line")
        else:
            problems.append(f"{entry}: the include is neither upward nor forbidden; take it off the line")

    if args.list:
        print_grouped(upward, layers.layers)
    circle = largest_circle(edges)
    if args.circle:
        print("Largest include circle:")
        for unit in circle:
            print(f"  {unit}")

    circle_units = set(circle)
    circle_files = sum(1 for path in files if unit_of(path) in circle_units)
    for problem in problems:
        print(problem)
    print(f"layers: {len(files)} files, {len(upward)} upward includes "
          f"({sum(1 for entry in upward if entry.allowed)} allowed), {excused} forbidden includes allowed, "
          f"largest include circle {len(circle)} units ({circle_files} files)")
    return 1 if problems else 0


def check_forbid_names(layers, files):
    """A forbid whose pattern names no file would silently guard nothing."""
    problems = []
    for forbid in layers.forbids:
        for pattern in forbid.outside + [p for p in forbid.headers if not is_outside_header(p.text)]:
            if not any(pattern.matches(path) for path in files):
                problems.append(f"{forbid.where}: forbid names no file of the runner: {pattern.text}")
    return problems


def print_grouped(upward, names):
    by_layers = defaultdict(list)
    by_target = defaultdict(list)
    for entry in upward:
        by_layers[(entry.low, entry.high)].append(entry)
        by_target[entry.target].append(entry)
    print("Upward includes by (from layer, to layer):")
    for (low, high), entries in sorted(by_layers.items()):
        print(f"  {names[low]} -> {names[high]}: {len(entries)}")
        for entry in entries:
            print(f"    {entry.path}:{entry.line} -> {entry.target}{'  (allowed)' if entry.allowed else ''}")
    print("Upward includes by target header:")
    for target, entries in sorted(by_target.items(), key=lambda item: (-len(item[1]), item[0])):
        print(f"  {target}: {len(entries)} from {', '.join(sorted(set(e.path for e in entries)))}")


if __name__ == "__main__":
    sys.exit(main())
