-- The struct's fields read and written as the fields of `self` of a method.
local start = os.clock()
local o = {x = 0, y = 0}
local function run(self)
  local i = 0
  while i < 5000000 do
    self.x = self.x + 1
    self.y = self.x + self.y
    i = i + 1
  end
end
run(o)
print(os.clock() - start, o.y)
