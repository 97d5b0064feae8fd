-- Inside with (other): fields of two tables, the one swapped in and the one
-- swapped out.
local start = os.clock()
local a = {x2 = 0, y2 = 0}
local b = {x2 = 0, y2 = 0}
local function event(self, other)
  self.y2 = 0
  other.x2 = 0
  local i = 0
  self, other = other, self
  while i < 5000000 do
    self.x2 = self.x2 + 1
    other.y2 = other.y2 + self.x2
    i = i + 1
  end
  self, other = other, self
  return self.y2
end
local result = event(a, b)
print(os.clock() - start, result)
