-- A 1,000,000-item list sorted with a comparison function.
local start = os.clock()
local a = {}
for i = 0, 999999 do
  a[i + 1] = (i * 7919) % 1000003
end
table.sort(a, function(x, y) return x < y end)
print(os.clock() - start, a[1001])
