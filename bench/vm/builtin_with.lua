-- Built-in variables inside with (other), the loop tested at the top: the
-- coordinates of two instances as fields of two tables, swapped in and out.
local start = os.clock()
local a = {x = 0.0, y = 0.0}
local b = {x = 0.0, y = 0.0}
local function event(self, other)
  self.x = 0
  other.y = 0
  local i = 0
  self, other = other, self
  while true do
    if not (i < 5000000) then break end
    self.x = other.x + 1
    if self.x >= 100 then self.x = 0 end
    other.x = self.x
    self.y = other.x - self.y
    i = i + 1
  end
  self, other = other, self
  return other.y
end
local result = event(a, b)
print(os.clock() - start, result)
