-- 300,000 ten-field table constructors kept in a list.
local start = os.clock()
local list = {}
for i = 0, 299999 do
  list[i + 1] = {m0 = i, m1 = 1, m2 = 2, m3 = 3, m4 = 4, m5 = 5, m6 = 6, m7 = 7, m8 = 8, m9 = 9}
end
print(os.clock() - start, #list)
