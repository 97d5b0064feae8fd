-- The Lua 5.4 side of bench_ds: each case does the work of the runner's case
-- of the same name on plain tables and prints "name operations milliseconds".
local clock = os.clock

local function report(name, ops, started)
  print(string.format("%s %d %.3f", name, ops, (clock() - started) * 1000))
end

local cases = {}

cases.list_find = function()
  local t = {}
  for i = 1, 100000 do t[i] = (i % 2 == 0) and ("s" .. i) or i end
  local started = clock()
  local compared = 0
  for probe = 1, 20 do
    local target = 100000 - probe
    for i = 1, #t do
      if t[i] == target then break end
      compared = compared + 1
    end
    compared = compared + 1
  end
  report("list_find", compared, started)
end

local function map_case(n)
  local keys = {}
  for i = 1, n do keys[i] = "key" .. i end
  local started = clock()
  local m = {}
  for i = 1, n do if m[keys[i]] == nil then m[keys[i]] = i end end
  local sum = 0
  for i = 1, n do sum = sum + m[keys[i]] end
  for k, v in next, m do sum = sum + v end
  report("map_" .. n, 3 * n, started)
end

cases.map_10000 = function() map_case(10000) end
cases.map_100000 = function() map_case(100000) end

cases.stack_push = function()
  local started = clock()
  local s, n = {}, 0
  for i = 1, 1000000 do n = n + 1; s[n] = i end
  report("stack_push", 1000000, started)
end

cases.grid_region = function()
  local w, h = 1000, 1000
  local g = {}
  for i = 1, w * h do g[i] = 0 end
  local started = clock()
  for i = 1, w * h do g[i] = 1 end
  for i = 1, w * h do g[i] = g[i] + 2 end
  local sum, max = 0, g[1]
  for i = 1, w * h do sum = sum + g[i] end
  for i = 1, w * h do if g[i] > max then max = g[i] end end
  report("grid_region", 4 * w * h, started)
end

for _, name in ipairs({"list_find", "map_10000", "map_100000", "stack_push", "grid_region"}) do
  cases[name]()
end
