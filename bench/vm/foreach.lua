-- A 1,000,000-item list walked three times by a foreach calling, for every
-- item, a function that adds to a table it closes over.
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
local acc = {total = 0}
local add_to_total = function(v, i)
  acc.total = acc.total + v
end
for _ = 1, 3 do
  foreach(a, add_to_total)
end
print(os.clock() - start, acc.total)
