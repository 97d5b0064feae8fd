-- 3,000,000 table constructors of two string fields and a number, dropped.
local start = os.clock()
local s = 0
for i = 0, 2999999 do
  local o = {name = "mote", kind = "spark", w = 1}
  s = s + o.w
end
print(os.clock() - start, s)
