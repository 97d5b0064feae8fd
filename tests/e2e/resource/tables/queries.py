from table_game import *
import json
def J(v): return json.dumps(v, separators=(",", ":"))

cases = []
def c(name, want, got): cases.append((case_json if want[:1] in "[{" else case)(name, want, got))
# A case whose expectation is another call's value.
def cv(name, want_expr, got):
    cases.append(["    ; " + name] + ["    " + l for l in call("show", want_expr) + got + s(name) + ["call.i check 3", "popz.v"]])

SPR3, SPRNONE = 0, 1
FALLBACK = [0, 0, 1, 1, 0, 0, 1, 1]
# The page is 64 x 32: spr_three's frames lie at x 0, 16 and 32 of its top row.
uv0 = [0, 0, 0.25, 0.5, 0, 0, 1, 1]
uv1 = [0.25, 0, 0.4375, 0.375, 2, 2, 0.75, 0.75]
uv2 = [0.5, 0, 0.75, 0.5, 0, 0, 1, 1]
c("sprite_get_uvs of frame 0", J(uv0), call("sprite_get_uvs", ref(1, SPR3), num(0)))
c("sprite_get_uvs of a trimmed frame", J(uv1), call("sprite_get_uvs", num(SPR3), num(1)))
c("sprite_get_uvs wraps 7 into 3 frames", J(uv1), call("sprite_get_uvs", num(SPR3), num(7)))
c("sprite_get_uvs truncates the sub-image", J(uv1), call("sprite_get_uvs", num(SPR3), num(1.9)))
c("sprite_get_uvs of -1 outside an instance wraps", J(uv2), call("sprite_get_uvs", num(SPR3), num(-1)))
c("sprite_get_uvs of a frame without a page entry", J(FALLBACK), call("sprite_get_uvs", num(SPRNONE), num(0)))
c("sprite_get_uvs past the sprites: the range, then the missing sprite (the last report is caught)",
  "error: Trying to get texture from non-existing sprite.",
  attempt(fn("sprite_get_uvs"), num(99), num(0)))
cv("sprite_get_texture of -1 is the last frame's", call("sprite_get_texture", num(SPR3), num(2)),
   call("sprite_get_texture", num(SPR3), num(-1)))
cv("sprite_get_texture wraps upward", call("sprite_get_texture", num(SPR3), num(1)),
   call("sprite_get_texture", num(SPR3), num(-5)))
c("sprite_get_texture gives a pointer", "string ptr", call("typeof", call("sprite_get_texture", num(SPR3), num(0))))
frames = [
    {"x": 0, "y": 0, "w": 16, "h": 16, "x_offset": 0, "y_offset": 0, "crop_width": 16, "crop_height": 16,
     "original_width": 16, "original_height": 16, "texture": 0},
    {"x": 16, "y": 0, "w": 12, "h": 12, "x_offset": 2, "y_offset": 2, "crop_width": 12, "crop_height": 12,
     "original_width": 16, "original_height": 16, "texture": 0},
    {"x": 32, "y": 0, "w": 16, "h": 16, "x_offset": 0, "y_offset": 0, "crop_width": 16, "crop_height": 16,
     "original_width": 16, "original_height": 16, "texture": 0}]
info3 = {"width": 16, "height": 16, "xoffset": 8, "yoffset": 8, "transparent": True, "smooth": True, "preload": False,
         "type": 0, "bbox_left": 1, "bbox_top": 2, "bbox_right": 13, "bbox_bottom": 14, "name": "spr_three",
         "num_subimages": 3, "frame_speed": 15, "frame_type": 1, "use_mask": False, "rotated_bounds": True,
         "num_masks": 0, "frames": frames, "nineslice": None, "frame_info": None, "messages": None}
infonone = {"width": 4, "height": 4, "xoffset": 0, "yoffset": 0, "transparent": True, "smooth": False, "preload": True,
            "type": 0, "bbox_left": 0, "bbox_top": 0, "bbox_right": 3, "bbox_bottom": 3, "name": "spr_none",
            "num_subimages": 0, "frame_speed": 30, "frame_type": 0, "use_mask": True, "rotated_bounds": False,
            "num_masks": 0, "frames": [], "nineslice": None, "frame_info": None, "messages": None}
c("sprite_get_info", J(info3), call("sprite_get_info", num(SPR3)))
c("sprite_get_info of a sprite without page entries", J(infonone), call("sprite_get_info", num(SPRNONE)))
c("sprite_get_info: no nine-slice", "undefined undefined",
  call("variable_struct_get", call("sprite_get_info", num(SPR3)), s("nineslice")))
c("sprite_get_info of an object reference: the type, then the range of -1 (the last report is caught)",
  "error: sprite_get_info argument 1 invalid reference to (sprite) - requested -1 max is 2",
  attempt(fn("sprite_get_info"), ref(0, 0)))
c("texture_get_width of -1", "number 1", call("texture_get_width", num(-1)))
c("texture_get_height of a number naming no texture", "number 1", call("texture_get_height", num(12345)))
c("texture_get_width of a frame's handle", "number 1",
  call("texture_get_width", call("sprite_get_texture", num(SPR3), num(1))))
c("texture_preload of a frame's handle", "undefined undefined",
  call("texture_preload", call("sprite_get_texture", num(SPR3), num(1))))
c("texture_set_priority of a frame's handle", "undefined undefined",
  call("texture_set_priority", call("sprite_get_texture", num(SPR3), num(1)), num(3)))
c("texture_preload of -1", "undefined undefined", call("texture_preload", num(-1)))
# tilesets: bg_anim 0 (on the page at 0, 16), bg_whole 1 (no page entry)
c("tileset_get_name", "string bg_anim", call("tileset_get_name", num(0)))
c("tileset_get_name(-1)", "string <undefined>", call("tileset_get_name", num(-1)))
c("tileset_get_info(-1)", "undefined undefined", call("tileset_get_info", num(-1)))
anim = {"width": 16, "height": 16, "texture": 0, "tile_width": 8, "tile_height": 8, "tile_horizontal_separator": 1,
        "tile_vertical_separator": 2, "tile_columns": 4, "tile_count": 8, "frame_count": 4, "frame_length_ms": 50,
        "frames": {"2": [2, 4], "5": [5, 6, 7], "6": [7, 6, 5, 4]}}
c("tileset_get_info with animated tiles", J(anim), call("tileset_get_info", num(0)))
whole = {"width": 0, "height": 0, "texture": -1, "tile_width": 0, "tile_height": 0, "tile_horizontal_separator": 0,
         "tile_vertical_separator": 0, "tile_columns": 0, "tile_count": 0, "frame_count": 0, "frame_length_ms": 0,
         "frames": {}}
c("tileset_get_info without animation", J(whole), call("tileset_get_info", num(1)))
c("tileset_get_uvs", J([0, 0.5, 0.25, 1, 0, 0, 1, 1]), call("tileset_get_uvs", num(0)))
c("tileset_get_uvs of a tileset without a page entry", J(FALLBACK), call("tileset_get_uvs", num(1)))
c("tileset_get_uvs of no tileset", "error: Trying to get texture from non-existing tileset.",
  attempt(fn("tileset_get_uvs"), num(99)))
c("tileset_get_texture of no tileset", "error: Trying to get texture from non-existing tileset.",
  attempt(fn("tileset_get_texture"), num(-1)))
c("tileset_get_texture gives a pointer", "string ptr", call("typeof", call("tileset_get_texture", num(0))))

head = r'''# Written by tables/queries.py from its table of cases; edit the table there.
# The sprite, tileset and texture queries as a table: texture coordinates
# of frames and tilesets, the sprite and tileset structs as JSON, texture
# handles. Only failing cases print; the totals come last. A second game
# asks for sub-image -1 from an instance.

# The page (query_page.png) is 64 x 32.
[texture]
file = "query_page.png"

[sprite spr_three]
size = 16 16
origin = 8 8
bbox = 1 2 13 14
collision = 2
smooth = on
preload = off
speed = 15 1
frame = 0 0 0 16 16
frame = 0 16 0 12 12 2 2
frame = 0 32 0 16 16

[sprite spr_none]
size = 4 4
frame = none

# Tiles of 8 x 8, four frames each: tiles 2, 5 and 6 show other tiles.
[background bg_anim]
frame = 0 0 16 16 16
tile = 8 8
separators = 1 2
columns = 4
frames_per_tile = 4
tile_count = 8
frame_length = 50000
tiles = 0 0 0 0  1 1 1 1  2 4 0 0  3 3 0 9
tiles = 4 0 0 0  5 6 7 0  7 6 5 4  0 1 2 3

[background bg_whole]

[object obj_probe]
'''
game2 = r'''
#=== sub-image -1 from an instance
[event obj_probe create]
    push.d 1.7
    conv.d.v
    pop.v.v self.image_index
''' + "\n".join("    " + l for l in init_counters()) + "\n" + "\n".join(case_json("sprite_get_uvs of -1 from an instance at image 1.7", J(uv1), call("sprite_get_uvs", num(SPR3), num(-1)))) + '''
    call.i report 0
    popz.v
    call.i game_end 0
    popz.v

[room rm_probe]
instance = obj_probe 0 0
'''
body = "\n[init]\n" + "\n".join(init_counters()) + "\n"
for cs in cases: body += "\n".join(cs) + "\n"
body += "    call.i report 0\n    popz.v\n    call.i game_end 0\n    popz.v\n"
out = head + harness(2) + "\n#=== queries" + body + game2
open(CASES + "/queries.game", "w").write(out)
n = sum(1 for cs in cases if ("call.i check 3" in "\n".join(cs) or "call.i check_json 3" in "\n".join(cs)))
open(CASES + "/queries.expected", "w").write(
  "=== queries\n%d passed, 0 failed\n###game_end###0\nexit status 0\n=== sub-image -1 from an instance\n1 passed, 0 failed\n###game_end###0\nexit status 0\n" % n)
print(n)
