-- 3,000,000 Origin.new() with a metatable class, each read back once.
local Origin = {}
Origin.__index = Origin
function Origin.new()
  local self = setmetatable({}, Origin)
  self.px = 1
  self.py = 2
  return self
end
local start = os.clock()
local s = 0
for i = 0, 2999999 do
  local p = Origin.new()
  s = s + p.px + p.py
end
print(os.clock() - start, s)
