-- Built-in instance variables: the coordinates of an instance, as fields.
local start = os.clock()
local inst = {x = 0.0, y = 0.0}
inst.x = 0
inst.y = 0
local i = 0
while i < 5000000 do
  inst.x = inst.x + 1
  inst.y = inst.x - inst.y
  if inst.x >= 100 then inst.x = 0 end
  i = i + 1
end
print(os.clock() - start, inst.y)
