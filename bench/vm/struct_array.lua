-- 1000 tables {v = k} in a list; 3,000,000 rounds tested at the top of
-- s = s + a[k].v; a[k].v = a[k].v + 1 with k = n mod 1000.
local start = os.clock()
local a = {}
for k = 0, 999 do a[k + 1] = {v = k} end
local s, n = 0, 0
while n < 3000000 do
  local k = n % 1000
  s = s + a[k + 1].v
  a[k + 1].v = a[k + 1].v + 1
  n = n + 1
end
print(os.clock() - start, s)
