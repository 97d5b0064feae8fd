-- Global variables.
local start = os.clock()
gx = 0
gy = 0
local i = 0
while i < 5000000 do
  gx = gx + 1
  gy = gy + gx
  i = i + 1
end
print(os.clock() - start, gy)
