-- The fill and sum of array.lua as Lua code writes it: numeric for loops
-- over the indices from 1 (the items held in the table's array part).
local start = os.clock()
local a = {}
for i = 1, 3000000 do
  a[i] = i - 1
end
local s = 0
for i = 1, 3000000 do
  s = s + a[i]
end
print(os.clock() - start, s)
