-- Calls of a function with three locals from a loop tested at the top.
local start = os.clock()
local function blend(a, b)
  local t = a * 2
  local u = t + b
  local w = u - a
  return w
end
local s = 0
local i = 0
while i < 3000000 do
  s = s + blend(i, 2)
  i = i + 1
end
print(os.clock() - start, s)
