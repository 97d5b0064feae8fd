local start = os.clock()
local o = {n = 0}
function o.add(self, a)
  self.n = self.n + a
  return self.n
end
local i = 0
while i < 3000000 do
  o:add(1)
  i = i + 1
end
print(os.clock() - start, o.n)
