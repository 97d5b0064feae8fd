-- 1,000,000 table constructors {a = i, b = i, c = i} kept in a list.
local start = os.clock()
local list = {}
for i = 0, 999999 do
  list[i + 1] = {a = i, b = i, c = i}
end
print(os.clock() - start, #list)
