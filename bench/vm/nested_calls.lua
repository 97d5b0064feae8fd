-- Calls inside the arguments of a call.
local start = os.clock()
local function twice(x) return x + x end
local function add3(a, b, c) return a + b + c end
local s, i = 0, 0
repeat
  s = s + add3(twice(i), i, twice(i + 1))
  i = i + 1
until i >= 3000000
print(os.clock() - start, s)
