-- fib(n) keeping n in a local, recursively.
local function fib(n)
  local m = n
  if m < 2 then return m end
  return fib(m - 1) + fib(m - 2)
end
local start = os.clock()
local result = fib(30)
print(os.clock() - start, result)
