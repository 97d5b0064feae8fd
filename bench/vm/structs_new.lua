-- 1,000,000 Point.new(i, i, i) with a metatable class, only the last one
-- kept; prints its c.
local Point = {}
Point.__index = Point
function Point.new(x, y, z)
  local self = setmetatable({}, Point)
  self.a = x
  self.b = y
  self.c = z
  return self
end
local start = os.clock()
local o
for i = 0, 999999 do
  o = Point.new(i, i, i)
end
print(os.clock() - start, o.c)
