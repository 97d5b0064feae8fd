-- 3,000,000 one-field table constructors, dropped.
local start = os.clock()
local s = 0
for i = 0, 2999999 do
  local o = {v = i}
  s = s + o.v
end
print(os.clock() - start, s)
