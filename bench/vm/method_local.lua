local start = os.clock()
local o = {n = 0}
local function f(a)
  o.n = o.n + a
  return o.n
end
local i = 0
while i < 3000000 do
  f(1)
  i = i + 1
end
print(os.clock() - start, o.n)
