-- Animating and turning: an instance's image_index and direction as fields;
-- setting the direction wraps it below 360 and works the speeds out again,
-- as the instance's setter does.
local start = os.clock()
local cos, sin, rad = math.cos, math.sin, math.rad
local inst = {image_index = 0.0, direction = 0.0, speed = 0.0, hspeed = 0.0, vspeed = 0.0}
inst.image_index = 0
inst.direction = 0
local s = 0.0
local i = 0
repeat
  inst.image_index = inst.image_index + 0.25
  if inst.image_index >= 8 then inst.image_index = inst.image_index - 8 end
  local d = (inst.direction + 3) % 360
  inst.direction = d
  inst.hspeed = cos(rad(d)) * inst.speed
  inst.vspeed = -sin(rad(d)) * inst.speed
  s = s + inst.image_index + inst.direction
  i = i + 1
until not (i < 5000000)
print(os.clock() - start, s)
