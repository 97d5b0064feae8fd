local start = os.clock()
local s = 0
local i = 0
while i < 30000000 do
  s = s + i * 0.5
  i = i + 1
end
print(os.clock() - start, s)
