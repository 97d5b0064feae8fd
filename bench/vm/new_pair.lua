-- 3,000,000 Pair.new(i, 2) with a metatable class, each read back once.
local Pair = {}
Pair.__index = Pair
function Pair.new(x, y)
  local self = setmetatable({}, Pair)
  self.px = x
  self.py = y
  return self
end
local start = os.clock()
local s = 0
for i = 0, 2999999 do
  local p = Pair.new(i, 2)
  s = s + p.px + p.py
end
print(os.clock() - start, s)
