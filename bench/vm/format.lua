local start = os.clock()
local n = 0
local i = 0
while i < 1000000 do
  n = n + #tostring(i * 3)
  i = i + 1
end
print(os.clock() - start, n)
