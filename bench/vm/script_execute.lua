-- 3,000,000 calls of a function held in a variable.
local start = os.clock()
local function combine(a, b)
  local t = a + b
  local u = t * 2
  return u - t
end
local f = combine
local s = 0
local i = 0
while i < 3000000 do
  s = s + f(i, 1)
  i = i + 1
end
print(os.clock() - start, s)
