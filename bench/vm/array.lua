local start = os.clock()
local a = {}
local i = 0
while i < 3000000 do
  a[i] = i
  i = i + 1
end
local s = 0
i = 0
while i < 3000000 do
  s = s + a[i]
  i = i + 1
end
print(os.clock() - start, s)
