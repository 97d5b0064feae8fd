-- 1,000,000 objects of a five-field class made through its constructor
-- kept in a local.
local Five = {}
Five.__index = Five
function Five.new(a, b, c, d, e)
  local self = setmetatable({}, Five)
  self.a = a
  self.b = b
  self.c = c
  self.d = d
  self.e = e
  return self
end
local start = os.clock()
local ctor = Five.new
local s = 0
local i = 0
while i < 1000000 do
  local p = ctor(i, 1, 2, 3, i)
  s = s + p.e
  i = i + 1
end
print(os.clock() - start, s)
