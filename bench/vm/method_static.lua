-- 3,000,000 calls o:add(1) of a method of o's class.
local Counter = {}
Counter.__index = Counter
function Counter.new()
  return setmetatable({n = 0}, Counter)
end
function Counter:add(a)
  self.n = self.n + a
  return self.n
end
local start = os.clock()
local o = Counter.new()
local i = 0
while i < 3000000 do
  o:add(1)
  i = i + 1
end
print(os.clock() - start, o.n)
