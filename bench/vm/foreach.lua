-- A 1,000,000-item list walked three times by a foreach calling a function
-- for every item.
local start = os.clock()
local a = {}
for i = 0, 999999 do
  a[i + 1] = (i * 7919) % 1000003
end
local function foreach(list, f)
  for i = 1, #list do
    f(list[i], i - 1)
  end
end
total = 0
local function add_to_total(v, i)
  total = total + v
end
for _ = 1, 3 do
  foreach(a, add_to_total)
end
print(os.clock() - start, total)
