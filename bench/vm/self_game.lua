-- An instance's own hit points, armour and timer, as a step event keeps
-- them: fields of the table the code runs for.
local start = os.clock()
local inst = {}
local function event(self)
  self.hp = 100
  self.armour = 4
  self.ticks = 0
  local s = 0
  local i = 0
  while i < 5000000 do
    self.hp = self.hp - self.armour * 0.5
    if self.hp < 0 then
      self.hp = self.hp + 100
    end
    self.ticks = self.ticks + 1
    s = s + self.ticks
    i = i + 1
  end
  return self.hp + s
end
local result = event(inst)
print(os.clock() - start, result)
