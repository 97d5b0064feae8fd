local start = os.clock()
local function add(self, a)
  self.n = self.n + a
  return self.n
end
local function make(next)
  return {n = 0, next = next, add = add}
end
local last = make(nil)
local o = last
for _ = 2, 1000 do o = make(o) end
last.next = o
local i = 0
repeat
  o = o.next
  o:add(1)
  i = i + 1
until i >= 3000000
local s = 0
for _ = 1, 1000 do
  s = s + o.n
  o = o.next
end
print(os.clock() - start, s)
