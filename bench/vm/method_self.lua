local start = os.clock()
local o = {n = 0}
function o.add(self, a)
  self.n = self.n + a
  return self.n
end
function o.run(self)
  local i = 0
  repeat
    self:add(1)
    i = i + 1
  until i >= 3000000
  return self.n
end
local n = o:run()
print(os.clock() - start, n)
