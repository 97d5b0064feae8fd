-- 600 frames of 10,000 instances made and destroyed, as Lua game code
-- writes objects of a kind: a class table as the metatable, a constructor
-- setting the fields an instance is made with, the instances kept in a
-- list, then dropped.
local Mote = {}
Mote.__index = Mote

function Mote.new(x, y, depth)
  return setmetatable({x = x, y = y, depth = depth}, Mote)
end

local start = os.clock()
local made = 0
for frame = 1, 600 do
  local a = {}
  for i = 0, 9999 do
    a[i + 1] = Mote.new(i % 640, i / 640, 0)
  end
  made = 0
  for i = 1, 10000 do
    a[i] = nil
    made = made + 1
  end
end
print(os.clock() - start, made)
