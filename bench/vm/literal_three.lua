-- 3,000,000 three-field table constructors, dropped.
local start = os.clock()
local s = 0
for i = 0, 2999999 do
  local o = {a = i, b = 1, c = 2}
  s = s + o.b
end
print(os.clock() - start, s)
