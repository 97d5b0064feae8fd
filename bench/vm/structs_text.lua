-- 1,000,000 tables of three string fields (s, s .. "!" and a constant)
-- kept in a list.
local start = os.clock()
local list = {}
local s = "name"
for i = 0, 999999 do
  local o = {}
  o.a = s
  o.b = s .. "!"
  o.c = "kind"
  list[i + 1] = o
end
print(os.clock() - start, #list)
