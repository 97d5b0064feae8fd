from table_game import *
import json
import struct

def J(v): return json.dumps(v, separators=(",", ":"))
def H(kind, index): return I64((kind << 32) | (index & 0xFFFFFFFF))
OBJ, SPR, INST, SHADER, TILESET = 0x1000000, 0x1000001, 0x4000001, 0x1000008, 0x100000D

def room_keys(width=640, height=480, persistent=False, colour=0xC0C0C0, code=-1, physics=False, gx=0, gy=0,
              scale=0, views=False, clear_display=False, clear_view=False):
    return {"width": width, "height": height, "persistent": persistent, "colour": colour, "creationCode": code,
            "physicsWorld": physics, "physicsGravityX": gx, "physicsGravityY": gy, "physicsPixToMeters": scale,
            "enableViews": views, "clearDisplayBuffer": clear_display, "clearViewportBackground": clear_view}

def view(visible=False, v=(0, 0, 640, 480), p=(0, 0, 640, 480), border=(32, 32), speed=(-1, -1), follow=-1, camera=-1):
    return {"visible": visible, "xview": v[0], "yview": v[1], "wview": v[2], "hview": v[3], "xport": p[0],
            "yport": p[1], "wport": p[2], "hport": p[3], "hborder": border[0], "vborder": border[1],
            "hspeed": speed[0], "vspeed": speed[1], "object": H(INST if follow > 99999 else OBJ, follow),
            "cameraID": camera}

def inst(x, y, obj, id, code=-1):
    return {"x": x, "y": y, "object_index": obj, "id": H(INST, id), "creation_code": code, "pre_creation_code": -1,
            "xscale": 1, "yscale": 1, "image_speed": 1, "image_index": 0, "colour": 4294967295, "angle": 0}

# rm_info, from its source below: code unit 0 is its creation code, unit 1 the first instance's.
info_keys = room_keys(320, 240, True, 0x112233, 100000, True, 0, 9, 0.5, True, False, True)
# Each view record gets a camera as the room is read; camera 0 is the runner's own.
info_views = [view(True, (0, 0, 160, 120), (10, 20, 320, 240), (8, 9), (2, 3), 1, 1),
              view(False, (5, 6, 70, 80), (1, 2, 30, 40), follow=100005, camera=2)] + [view() for _ in range(6)]
info_instances = [inst(16, 32, "obj_marker", 100010, 100001), inst(48, 64, "obj_plain", 100011)]

def layer(id, name, depth, x=0, y=0, hs=0, vs=0, visible=True, **extra):
    d = {"id": id, "name": name, "depth": depth, "xoffset": x, "yoffset": y, "hspeed": hs, "vspeed": vs,
         "visible": visible, "beginScript": -1, "endScript": -1, "effect": -1, "effectEnabled": True,
         "effectToBeEnabled": True, "shaderID": H(SHADER, -1)}
    d.update(extra)
    return d

# rm_layers: layers by depth, lowest first; element ids are handed out in load order from 0
# (rm_layers is the only room of the file with layers), and within an assets layer the elements
# stand in the reverse of the order read.
fx = {"name": "_filter_tint", "singleLayerOnly": True,
      "effectParams": [{"name": "g_Strength", "values": [0.5]}, {"name": "g_Label", "values": ["warm"]}]}
layers_plain = [
    layer(12, "Stuff", 50, 1.5, 2.5, 0.5, -0.25, False),
    layer(11, "Things", 100),
    layer(13, "Ground", 200),
    layer(10, "Back", 300, effectInfo=fx),
]
elements = {
    12: [{"name": "spr_a", "id": 3, "type": 4, "sprite_index": H(SPR, 0), "image_index": 2, "image_speed": 1.5,
          "speed_type": 1, "image_xscale": 2, "image_yscale": 3, "image_angle": 45, "image_blend": 0xFF8040,
          "image_alpha": 1, "x": 10, "y": 20},
         {"id": 2, "type": 7, "visible": True, "sprite_index": H(SPR, 0), "x": 4, "y": 5, "width": 8, "height": 9,
          "image_xscale": 1, "image_yscale": 1, "image_angle": 0, "image_blend": 0xFFFFFF, "image_alpha": 1,
          "xo": 6, "yo": 7}],
    11: [{"id": 1, "type": 2, "inst_id": H(INST, 100012)}],
    13: [{"name": "Ground", "id": 4, "type": 5, "x": 0, "y": 0, "width": 3, "height": 2, "data_mask": 0x7FFFFFFF,
          "tileset_index": H(TILESET, 0), "tiles": [I64(t) for t in (7, 7, 1, 2, 3, 4)]}],
    10: [{"name": "Back", "id": 0, "type": 1, "visible": True, "sprite_index": H(SPR, 0), "htiled": True,
          "vtiled": False, "xscale": 1, "yscale": 1, "stretch": False, "blendColour": 0x112233, "blendAlpha": 1,
          "image_index": 1, "image_speed": 2, "speed_type": 1}],
}

def with_elements(tiles, copied=False):
    # A copy made as a live room's is (the duplicate) holds the elements of
    # each layer in the reverse order.
    out = []
    for l in layers_plain:
        l = dict(l)
        els = [dict(e) for e in elements[l["id"]]]
        if copied: els.reverse()
        if not tiles:
            for e in els: e.pop("tiles", None)
        l["elements"] = els
        out.append(l)
    return out

# The builder writes a scale of 0.1 (as a float) for a room without a physics line.
DEFAULT_SCALE = struct.unpack("<f", struct.pack("<f", 0.1))[0]
layers_keys = room_keys(clear_display=True, scale=DEFAULT_SCALE)
layers_instances = [inst(1, 2, "obj_plain", 100012)]
defaults = room_keys(clear_display=False)

cases = []
def c(name, want, got): cases.append((case_json if want[:1] in "[{" else case)(name, want, got))
def info(room, *flags): return call("room_get_info", room, *[num(f) for f in flags])

RM_INFO, RM_LAYERS, HOLE, RM_PLAIN = 0, 1, 2, 3
c("room_exists of a room", "number 1", call("room_exists", ref(3, RM_INFO)))
c("room_exists of a hole", "number 0", call("room_exists", num(HOLE)))
c("room_exists of a sprite reference, silently", "number 0", call("room_exists", ref(1, 0)))
c("room_exists past the rooms", "number 0", call("room_exists", num(99)))
c("room_get_name", "string rm_layers", call("room_get_name", num(RM_LAYERS)))
c("room_get_name(-1)", "string <undefined>", call("room_get_name", num(-1)))
c("room_get_info with no part", J(info_keys), info(num(RM_INFO), False, False, False))
c("room_get_info with views", J({**info_keys, "views": info_views}), info(num(RM_INFO), True, False, False))
c("room_get_info with instances", J({**info_keys, "instances": info_instances}), info(num(RM_INFO), False, True, False))
c("a followed view holds an int64 handle", "int64 " + str((OBJ << 32) | 1),
  call("variable_struct_get",
       call("array_get", call("variable_struct_get", info(num(RM_INFO), True, False, False), s("views")), num(0)),
       s("object")))
c("room_get_info with layers, without elements", J({**layers_keys, "layers": layers_plain}),
  info(num(RM_LAYERS), False, False, True, False))
c("room_get_info with elements, without tiles",
  J({**layers_keys, "layers": with_elements(False)}), info(num(RM_LAYERS), False, False, True, True, False))
c("room_get_info of everything", J({**layers_keys, "views": [view() for _ in range(8)],
  "layers": with_elements(True), "instances": layers_instances}), info(num(RM_LAYERS)))
c("room_get_info of a hole", "undefined undefined", info(num(HOLE)))
c("room_get_viewport of view 8", "[0,0,0,0,0]", call("room_get_viewport", num(RM_INFO), num(8)))
c("room_get_viewport of view 0", "[1,10,20,320,240]", call("room_get_viewport", num(RM_INFO), num(0)))
c("room_get_camera of view 8", "number -1", call("room_get_camera", num(RM_INFO), num(8)))
c("room_get_camera of view 1", "number 2", call("room_get_camera", num(RM_INFO), num(1)))
c("room_get_camera of a hole", "number -1", call("room_get_camera", num(HOLE), num(0)))
# setters on rm_plain
st = []
st += stmt(call("room_set_width", num(RM_PLAIN), num(100)))
st += stmt(call("room_set_height", num(RM_PLAIN), num(50)))
st += stmt(call("room_set_persistent", num(RM_PLAIN), num(True)))
st += stmt(call("room_set_background_colour", num(RM_PLAIN), num(0x0000FF), num(False)))
st += stmt(call("room_set_view_enabled", num(RM_PLAIN), num(True)))
st += stmt(call("room_set_viewport", num(RM_PLAIN), num(2), num(True), num(1), num(2), num(3), num(4)))
st += stmt(call("room_set_viewport", num(RM_PLAIN), num(8), num(True), num(9), num(9), num(9), num(9)))
st += stmt(call("room_set_camera", num(RM_PLAIN), num(3), num(42)))
cases.append(["    ; the setters on rm_plain"] + ["    " + l for l in st])
plain_views = [view() for _ in range(8)]
plain_views[2] = view(True, p=(1, 2, 3, 4))
plain_views[3] = view(camera=42)
plain_keys = room_keys(100, 50, True, 0x0000FF, views=True, clear_display=True, scale=DEFAULT_SCALE)
c("room_get_info after the setters", J({**plain_keys, "views": plain_views}), info(num(RM_PLAIN), True, False, False))
c("room_set_background_color is the same setter", "[1,1,2,3,4]", call("room_get_viewport", num(RM_PLAIN), num(2)))
# room_add, room_duplicate, room_assign, instance records
c("room_add", "number 4", call("room_add"))
c("room_add again", "number 5", call("room_add"))
c("the name of an added room", "string __newroom5", call("room_get_name", num(5)))
c("room_get_info of an added room", J({**defaults, "views": [view() for _ in range(8)], "layers": [],
  "instances": []}), info(num(5)))
c("room_instance_add", "ref ref instance 100013", call("room_instance_add", num(5), num(10.75), num(-20.5), ref(0, 0)))
c("room_instance_add of an unknown object", "ref ref instance 100014",
  call("room_instance_add", num(5), num(1), num(2), num(999)))
c("room_instance_add to a hole", "ref ref instance -1", call("room_instance_add", num(HOLE), num(1), num(2), num(0)))
added = [{**inst(10, -20, "obj_marker", 100013), "creation_code": -1},
         {**inst(1, 2, "<undefined>", 100014), "creation_code": -1}]
c("the records of an added room", J({**defaults, "instances": added}), info(num(5), False, True, False))
c("room_duplicate of a hole", "number -1", call("room_duplicate", num(HOLE)))
c("room_duplicate", "number 6", call("room_duplicate", num(RM_INFO)))
c("the name of a duplicate", "string __newroom6", call("room_get_name", num(6)))
c("room_get_info of a duplicate", J({**info_keys, "layers": [], "instances": info_instances}),
  info(num(6), False, True, True))
c("room_get_info of a duplicate with layers", J({**layers_keys, "layers": with_elements(True, True)}),
  info(call("room_duplicate", num(RM_LAYERS)), False, False, True))
st = stmt(call("room_instance_clear", num(6)))
cases.append(["    ; room_instance_clear on the duplicate"] + ["    " + l for l in st])
c("room_instance_clear", J({**info_keys, "instances": []}), info(num(6), False, True, False))
c("the source keeps its records", J({**info_keys, "instances": info_instances}), info(num(RM_INFO), False, True, False))
st = stmt(call("room_assign", num(RM_PLAIN), num(RM_INFO)))
st += stmt(call("room_assign", num(RM_INFO), num(RM_INFO)))
cases.append(["    ; rm_info assigned onto rm_plain, and onto itself"] + ["    " + l for l in st])
c("room_assign copies the definition", J({**info_keys, "layers": [], "instances": info_instances}),
  info(num(RM_PLAIN), False, True, True))
c("room_assign keeps the destination's name", "string rm_plain", call("room_get_name", num(RM_PLAIN)))
c("a room assigned onto itself keeps its definition", J({**info_keys, "layers": [], "instances": info_instances}),
  info(num(RM_INFO), False, True, True))
c("room_assign onto a hole", "error: Error assigning a room.", attempt(fn("room_assign"), num(HOLE), num(RM_INFO)))
c("room_get_info past the rooms", "error: room_get_info argument 1 invalid reference to (room) - requested 99 max is 8",
  attempt(fn("room_get_info"), num(99)))
c("room_exists of a text of 1 MB",
  "error: room_exists argument 1 incorrect type (string) expecting a Number (ZZWI32)",
  attempt(fn("room_exists"), call("string_repeat", s("x"), num(1048576))))

head = r'''# Written by tables/rooms.py from its table of cases; edit the table there.
# The room built-ins as a table: room_get_info of the rooms below, as
# JSON, compared with texts written from these sources; the setters, added,
# duplicated and assigned rooms and their instance records. Only failing
# cases print; the totals come last. A second game enters a room added at
# run time and sees its instance records become instances.

# Code unit 0: rm_info's creation code.
[code rm_info_code]
    push.i.e 0
    conv.i.v
    popz.v

# Code unit 1: the creation code of rm_info's first instance.
[code marker_code]
    push.i.e 0
    conv.i.v
    popz.v

[texture]
external = 64 64

[sprite spr_one]
size = 8 8
frame = 0 0 0 8 8

[background bg_tiles]
frame = 0 0 0 32 32
tile = 8 8
columns = 4
tile_count = 16

[object obj_marker]
[object obj_plain]

[room rm_info]
width = 320
height = 240
persistent = on
colour = 0x112233
code = rm_info_code
physics = on 0 9.8 0.5
views_enabled = on
clear_view_background = on
clear_display = off
view = on 0 0 160 120 10 20 320 240 border 8 9 speed 2 3 follow 1
view = off 5 6 70 80 1 2 30 40 follow 100005
instance = obj_marker 16 32 id 100010 code marker_code
instance = obj_plain 48 64 id 100011

[room rm_layers]
layer = Back background id 10 depth 300
background = 0 htiled on colour 0xFF112233 index 1 speed 2 speed_type 1
effect = _filter_tint
param = float g_Strength 0.5
param = string g_Label "warm"
layer = Things instances id 11 depth 100
instance = obj_plain 1 2 id 100012
layer = Stuff assets id 12 depth 50 x 1.5 y 2.5 hspeed 0.5 vspeed -0.25 visible off
tile = 0 4 5 6 7 8 9
sprite = spr_a 0 10 20 scale 2 3 colour 0x00FF8040 speed 1.5 speed_type 1 index 2 angle 45
layer = Ground tiles id 13 depth 200
tilemap = 0 3 2
rle = 0x81 7 0 0 0 0x04 1 0 0 0 2 0 0 0 3 0 0 0 4 0 0 0

[room rm_plain]
index = 3
'''
game2 = r'''
#=== a room added at run time runs its instance records
[event obj_marker create]
    push.v self.y
    push.v self.x
    push.v self.id
    push.s "instance {0} made at ({1}, {2})"
    conv.s.v
    call.i show_debug_message 4
    popz.v
[event obj_marker step]
    call.i game_end 0
    popz.v
[init locals=1]
    call.i room_add 0
    pop.v.v local.r
    push.i.e 0
    conv.i.v
    push.i.e 6
    conv.i.v
    push.i.e 5
    conv.i.v
    push.l.v local.r
    call.i room_instance_add 4
    popz.v
    push.i.e 0
    conv.i.v
    push.i.e 8
    conv.i.v
    push.i.e 7
    conv.i.v
    push.l.v local.r
    call.i room_instance_add 4
    popz.v
    push.l.v local.r
    call.i room_goto 1
    popz.v
'''
body = "\n[init]\n" + "\n".join(init_counters()) + "\n"
for cs in cases: body += "\n".join(cs) + "\n"
body += "    call.i report 0\n    popz.v\n    call.i game_end 0\n    popz.v\n"
out = head + harness(4) + "\n#=== room definitions" + body + game2
open(CASES + "/rooms.game", "w").write(out)
n = (sum(1 for cs in cases if ("call.i check 3" in "\n".join(cs) or "call.i check_json 3" in "\n".join(cs))))
open(CASES + "/rooms.expected", "w").write("=== room definitions\n%d passed, 0 failed\n###game_end###0\nexit status 0\n=== a room added at run time runs its instance records\ninstance ref instance 100013 made at (5, 6)\ninstance ref instance 100014 made at (7, 8)\n###game_end###0\nexit status 0\n" % n)
print(n)
