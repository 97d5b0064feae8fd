-- A 1,000,000-item list mapped three times through a function into a new list.
local start = os.clock()
local a = {}
for i = 0, 999999 do
  a[i + 1] = (i * 7919) % 1000003
end
local function map(list, f)
  local out = {}
  for i = 1, #list do
    out[i] = f(list[i], i - 1)
  end
  return out
end
local function doubled(v)
  return v * 2
end
local b
for _ = 1, 3 do
  b = map(a, doubled)
end
print(os.clock() - start, b[1] + b[1000000])
