#!/usr/bin/python3
"""An independent model of the skeleton format's pose maths, in numpy.

Reads the fixture's JSON, poses the skeleton for a scenario named
on the command line and prints, one per line:
  bone NAME a b c d worldX worldY
  verts SLOT x0 y0 x1 y1 ...      (the attachment each slot shows)
  colour SLOT r g b a
The screen is y-down: the skeleton's y scale is negated.
"""
import json
import math
import sys

import numpy as np


def load(path):
    with open(path) as f:
        return json.load(f)


def rot(deg):
    r = math.radians(deg)
    return math.cos(r), math.sin(r)


class Pose:
    def __init__(self, data):
        self.data = data
        self.bones = data['bones']
        self.index = {b['name']: i for i, b in enumerate(self.bones)}
        self.setup()
        self.colours = {}
        self.shown = {s['name']: s.get('attachment') for s in data['slots']}

    def setup(self):
        self.local = []
        for b in self.bones:
            self.local.append(dict(x=b.get('x', 0.0), y=b.get('y', 0.0), rotation=b.get('rotation', 0.0),
                                   scaleX=b.get('scaleX', 1.0), scaleY=b.get('scaleY', 1.0),
                                   shearX=b.get('shearX', 0.0), shearY=b.get('shearY', 0.0)))

    def world(self, sx, sy, x, y):
        """Each bone's 2x2 matrix and position, parents first."""
        sy = -sy
        out = []
        for i, b in enumerate(self.bones):
            l = self.local[i]
            rx, ry = math.radians(l['rotation'] + l['shearX']), math.radians(l['rotation'] + 90 + l['shearY'])
            m = np.array([[math.cos(rx) * l['scaleX'], math.cos(ry) * l['scaleY']],
                          [math.sin(rx) * l['scaleX'], math.sin(ry) * l['scaleY']]])
            if 'parent' not in b:
                mw = np.diag([sx, sy]) @ m
                pos = np.array([l['x'] * sx + x, l['y'] * sy + y])
            else:
                pm, pp = out[self.index[b['parent']]]
                mw = pm @ m
                pos = pm @ np.array([l['x'], l['y']]) + pp
            out.append((mw, pos))
        return out


def sample(keys, t, names, defaults):
    """Linear between keys, held after a stepped key, clamped at the ends."""
    vals = lambda k: [k.get(n, d) for n, d in zip(names, defaults)]
    if t <= keys[0].get('time', 0.0):
        return vals(keys[0])
    i = 0
    while i + 1 < len(keys) and keys[i + 1].get('time', 0.0) <= t:
        i += 1
    if i + 1 >= len(keys) or keys[i].get('curve') == 'stepped':
        return vals(keys[i])
    t0, t1 = keys[i].get('time', 0.0), keys[i + 1]['time']
    f = (t - t0) / (t1 - t0)
    a, b = vals(keys[i]), vals(keys[i + 1])
    return [p + (q - p) * f for p, q in zip(a, b)]


def turn(a, b):
    d = math.fmod(b - a, 360.0)
    if d > 180:
        d -= 360
    if d <= -180:
        d += 360
    return d


def apply(pose, anim, t, alpha):
    for bone, tls in anim.get('bones', {}).items():
        i = pose.index[bone]
        s, l = pose.bones[i], pose.local[i]
        if 'rotate' in tls:
            (v,) = sample(tls['rotate'], t, ['value'], [0.0])
            l['rotation'] += turn(l['rotation'], s.get('rotation', 0.0) + v) * alpha
        if 'translate' in tls:
            vx, vy = sample(tls['translate'], t, ['x', 'y'], [0.0, 0.0])
            l['x'] += (s.get('x', 0.0) + vx - l['x']) * alpha
            l['y'] += (s.get('y', 0.0) + vy - l['y']) * alpha
        if 'scale' in tls:
            vx, vy = sample(tls['scale'], t, ['x', 'y'], [1.0, 1.0])
            l['scaleX'] += (s.get('scaleX', 1.0) * vx - l['scaleX']) * alpha
            l['scaleY'] += (s.get('scaleY', 1.0) * vy - l['scaleY']) * alpha
    for slot, tls in anim.get('slots', {}).items():
        if 'attachment' in tls and alpha >= 0.5:
            shown = [k for k in tls['attachment'] if k.get('time', 0.0) <= t]
            if shown:
                pose.shown[slot] = shown[-1].get('name')
        if 'rgba' in tls:
            keys = [dict(time=k.get('time', 0.0), **{c: int(k['color'][j * 2:j * 2 + 2], 16) / 255
                                                      for j, c in enumerate('rgba')}) for k in tls['rgba']]
            pose.colours[slot] = sample(keys, t, list('rgba'), [1.0] * 4)


def region_corners(a):
    w, h = a.get('width', 32) * a.get('scaleX', 1) / 2, a.get('height', 32) * a.get('scaleY', 1) / 2
    c, s = rot(a.get('rotation', 0))
    pts = [(-w, -h), (-w, h), (w, h), (w, -h)]
    return [(px * c - py * s + a.get('x', 0), px * s + py * c + a.get('y', 0)) for px, py in pts]


def attachment(data, skin, slot, name):
    for sk in data['skins']:
        if sk['name'] == skin and name in sk['attachments'].get(slot, {}):
            return sk['attachments'][slot][name]
    for sk in data['skins']:
        if sk['name'] == 'default' and name in sk['attachments'].get(slot, {}):
            return sk['attachments'][slot][name]
    return None


def scenario(name, data):
    """(pose, skin, skeleton x, y, scale x, scale y)."""
    pose = Pose(data)
    anims = data['animations']
    if name == 'setup':
        return pose, 'default', 100, 200, 1, 1
    if name == 'walk_0_3':
        apply(pose, anims['walk'], 0.3, 1)
        return pose, 'default', 100, 200, 1, 1
    if name == 'walk_0_6_scaled':
        apply(pose, anims['walk'], 0.6, 1)
        return pose, 'default', 50, 60, -2, 0.5
    if name == 'walk_1_4_looped':
        apply(pose, anims['walk'], math.fmod(1.4, 1.0), 1)
        return pose, 'red', 0, 0, 1, 1
    if name == 'mix_walk_wave':
        # walk for 0.3 s, then wave mixed in over 0.4 s and 0.1 s into it:
        # walk at 0.4 s fully, wave at 0.1 s with a quarter of the weight.
        apply(pose, anims['walk'], 0.4, 1)
        apply(pose, anims['wave'], 0.1, 0.25)
        return pose, 'default', 0, 0, 1, 1
    if name == 'mix_wave_empty':
        # wave for 1 s, then an empty animation mixed in over 0.5 s, 0.2 s in.
        apply(pose, anims['wave'], 1.2, 1)
        for i, b in enumerate(pose.bones):
            l = pose.local[i]
            l['rotation'] += turn(l['rotation'], b.get('rotation', 0.0)) * 0.4
        return pose, 'default', 0, 0, 1, 1
    raise SystemExit('unknown scenario ' + name)


def main():
    fixture, name = sys.argv[1], sys.argv[2]
    data = load(fixture + '.json')
    pose, skin, x, y, sx, sy = scenario(name, data)
    world = pose.world(sx, sy, x, y)
    for b, (m, p) in zip(pose.bones, world):
        print('bone', b['name'], *['%.9g' % v for v in (m[0, 0], m[0, 1], m[1, 0], m[1, 1], p[0], p[1])])
    for s in data['slots']:
        shown = pose.shown[s['name']]
        a = attachment(data, skin, s['name'], shown) if shown else None
        if a is None:
            continue
        m, p = world[pose.index[s['bone']]]
        if a.get('type', 'region') == 'region':
            local = region_corners(a)
        else:
            v = a['vertices']
            local = list(zip(v[0::2], v[1::2]))
        pts = [m @ np.array(q) + p for q in local]
        print('verts', s['name'], *['%.9g' % c for q in pts for c in q])
        if s['name'] in pose.colours:
            print('colour', s['name'], *['%.9g' % c for c in pose.colours[s['name']]])


main()
