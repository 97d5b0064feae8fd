-- An instance's variables: fields of the table the code runs for.
local start = os.clock()
local inst = {x2 = 0, y2 = 0}
local function event(self)
  self.x2 = 0
  self.y2 = 0
  local i = 0
  while i < 5000000 do
    self.x2 = self.x2 + 1
    self.y2 = self.y2 + self.x2
    i = i + 1
  end
  return self.y2
end
local result = event(inst)
print(os.clock() - start, result)
