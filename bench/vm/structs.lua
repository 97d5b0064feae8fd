-- 1,000,000 tables of three fields kept in a list; prints the time, the
-- count and the bytes each table with its list slot holds.
collectgarbage("collect")
local before = collectgarbage("count")
local start = os.clock()
local list = {}
for i = 0, 999999 do
  list[i + 1] = {a = i, b = i, c = i}
end
local seconds = os.clock() - start
collectgarbage("collect")
local bytes = (collectgarbage("count") - before) * 1024
print(seconds, #list, bytes / #list)
