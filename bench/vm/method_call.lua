-- 1,000,000 calls of a function bound to a table, its arguments unpacked
-- from a list.
local start = os.clock()
local o = {n = 0}
local function add(self, a)
  self.n = self.n + a
  return self.n
end
local f = function(...) return add(o, ...) end
local args = {1}
local i = 0
while i < 1000000 do
  f(table.unpack(args))
  i = i + 1
end
print(os.clock() - start, o.n)
