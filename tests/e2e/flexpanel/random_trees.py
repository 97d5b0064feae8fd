#!/usr/bin/env python3
"""Random trees through the layout engine and the oracle (yoga-layout 3.2.1
under node): writes COUNT random corpus-format trees from SEED, lays each out
with both, and prints how many differ; with --shrink, each differing tree is
cut down to members and nodes that still make a difference and printed with
both outputs side by side. Not a test: it finds work, the corpus keeps what
was fixed.

usage: random_trees.py BUILD_DIR SEED COUNT [--shrink N]
"""
import copy
import json
import os
import random
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
oracle = os.path.join(here, '..', '..', 'flexpanel', 'yoga-oracle.mjs')
build, seed, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
shrink = int(sys.argv[5]) if len(sys.argv) > 5 and sys.argv[4] == '--shrink' else 0
printer = os.path.join(build, 'flexpanel_layout_print')
R = random.Random(seed)


def length(allow_auto=True, pct=True):
    r=R.random()
    if allow_auto and r<0.15: return "auto"
    if pct and r<0.35: return f"{R.randint(5,100)}%"
    return R.randint(0,120)
def node(depth):
    d={}
    keys=R.sample(["flexDirection","justifyContent","alignItems","alignSelf","alignContent","flexWrap","flexGrow","flexShrink","flexBasis","width","height","minWidth","maxWidth","minHeight","maxHeight","margin","marginLeft","marginTop","padding","paddingRight","border","borderLeft","position","left","top","right","bottom","gap","gapColumn","rowGap","aspectRatio","display","direction","flex"], R.randint(0,6))
    for k in keys:
        if k=="flexDirection": d[k]=R.choice(["row","row-reverse","column","column-reverse"])
        elif k=="justifyContent": d[k]=R.choice(["flex-start","flex-end","center","space-between","space-around","space-evenly"])
        elif k in("alignItems","alignSelf"): d[k]=R.choice(["flex-start","flex-end","center","stretch"]+(["auto"] if k=="alignSelf" else []))
        elif k=="alignContent": d[k]=R.choice(["flex-start","flex-end","center","stretch","space-between","space-around","space-evenly"])
        elif k=="flexWrap": d[k]=R.choice(["no-wrap","wrap","wrap-reverse"])
        elif k in("flexGrow","flexShrink"): d[k]=R.choice([0,1,2,0.5])
        elif k=="flex": d[k]=R.choice([1,2,-1,0])
        elif k=="flexBasis": d[k]=length()
        elif k in("width","height"): d[k]=length()
        elif k.startswith("min") or k.startswith("max"): d[k]=length(False)
        elif k.startswith("margin") or k.startswith("padding"): d[k]=R.choice([R.randint(0,15), f"{R.randint(1,10)}%"])
        elif k.startswith("border"): d[k]=R.randint(0,6)
        elif k=="position": d[k]=R.choice(["absolute","relative","static"])
        elif k in("left","top","right","bottom"): d[k]=R.choice([R.randint(-10,30), f"{R.randint(1,30)}%"])
        elif k in("gap","gapColumn","rowGap"): d[k]=R.randint(0,12)
        elif k=="aspectRatio": d[k]=R.choice([0.5,1,1.5,2])
        elif k=="display": d[k]=R.choice(["flex","flex","none"])
        elif k=="direction": d[k]=R.choice(["ltr","rtl"])
    if depth<3 and R.random()<0.7:
        d["nodes"]=[node(depth+1) for _ in range(R.randint(1,4))]
    return d


def outputs(paths):
    ours = subprocess.run([printer] + paths, capture_output=True, text=True).stdout.split('\n')
    theirs = subprocess.run(['node', oracle] + paths, capture_output=True, text=True).stdout.split('\n')
    return ours, theirs


def count_nodes(t):
    return 1 + sum(count_nodes(c) for c in t.get('nodes', []))


def differs(case, path):
    with open(path, 'w') as f:
        json.dump(case, f)
    a, b = outputs([path])
    return a != b, a, b


def shrink_case(case, path):
    def walk(t, at=()):
        yield at, t
        for i, c in enumerate(t.get('nodes', [])):
            yield from walk(c, at + (i,))

    def get(t, at):
        for i in at:
            t = t['nodes'][i]
        return t

    changed = True
    while changed:
        changed = False
        for at, n in list(walk(case['tree'])):
            cuts = [('node', i) for i in range(len(n.get('nodes', [])) - 1, -1, -1)] + [('key', k) for k in n if k != 'nodes']
            for kind, what in cuts:
                c = copy.deepcopy(case)
                p = get(c['tree'], at)
                if kind == 'node':
                    del p['nodes'][what]
                    if not p['nodes']:
                        del p['nodes']
                else:
                    del p[what]
                if differs(c, path)[0]:
                    case, changed = c, True
                    break
            if changed:
                break
    return case


with tempfile.TemporaryDirectory() as work:
    cases, paths = [], []
    for i in range(count):
        size = [R.choice([None, R.randint(50, 400)]), R.choice([None, R.randint(50, 400)])]
        case = {'size': size, 'tree': node(0)}
        path = os.path.join(work, f'{i:05d}.json')
        with open(path, 'w') as f:
            json.dump(case, f)
        cases.append(case)
        paths.append(path)
    ours, theirs = outputs(paths)
    bad, at = [], 0
    for case in cases:
        n = count_nodes(case['tree'])
        if ours[at:at + n] != theirs[at:at + n]:
            bad.append(case)
        at += n
    print(f'{len(bad)} of {count} random trees differ from the oracle')
    for case in bad[:shrink]:
        small = shrink_case(case, os.path.join(work, 'shrink.json'))
        _, a, b = differs(small, os.path.join(work, 'shrink.json'))
        print(json.dumps(small))
        for x, y in zip(a, b):
            print(f'  {x:24s} | {y}')
