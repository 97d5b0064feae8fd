local start = os.clock()
local a = {}
for i = 0, 999 do
  local row = {}
  a[i + 1] = row
  for j = 0, 999 do row[j + 1] = i + j end
end
local s = 0
local i = 0
while i < 1000 do
  local j = 0
  while j < 1000 do
    s = s + a[i + 1][j + 1]
    j = j + 1
  end
  i = i + 1
end
print(os.clock() - start, s)
