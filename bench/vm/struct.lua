local start = os.clock()
local o = {x = 0, y = 0}
local i = 0
while i < 5000000 do
  o.x = o.x + 1
  o.y = o.x + o.y
  i = i + 1
end
print(os.clock() - start, o.y)
