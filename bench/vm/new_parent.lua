-- 1,000,000 Square.new(i, 3), a class whose constructor runs its parent
-- class's initialiser first.
local Shape = {}
Shape.__index = Shape
function Shape.init(self, x)
  self.x = x
end
local Square = setmetatable({}, {__index = Shape})
Square.__index = Square
function Square.new(x, side)
  local self = setmetatable({}, Square)
  Shape.init(self, x)
  self.side = side
  return self
end
local start = os.clock()
local s = 0
for i = 0, 999999 do
  local p = Square.new(i, 3)
  s = s + p.x + p.side
end
print(os.clock() - start, s)
