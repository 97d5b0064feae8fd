-- Inside with (other), tested at the top: a global and a field of the
-- table swapped in.
local start = os.clock()
local a = {x3 = 0}
local b = {x3 = 0}
local function event(self, other)
  total = 0
  other.x3 = 0
  local i = 0
  self, other = other, self
  while i < 5000000 do
    total = total + self.x3
    self.x3 = self.x3 + 1
    i = i + 1
  end
  self, other = other, self
  return total
end
local result = event(a, b)
print(os.clock() - start, result)
