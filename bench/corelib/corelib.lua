-- The Lua side of bench_corelib: the same data as the C++ side (the same
-- generator), the best of ROUNDS timings of each operation, printed as
-- "name seconds check" lines.
local ROUNDS = 5
local COUNT = 100000

local function numbers()
  local seed, t = 12345, {}
  for i = 1, COUNT do
    seed = (seed * 1103515245 + 12345) % 2147483648
    t[i] = seed / 65536
  end
  return t
end

local function strings()
  local t = {}
  for i, v in ipairs(numbers()) do t[i] = "key" .. math.floor(v) end
  return t
end

local function copy(t)
  local c = {}
  for i = 1, #t do c[i] = t[i] end
  return c
end

local function best(name, make, work, check)
  local fastest = math.huge
  local result
  for _ = 1, ROUNDS do
    local input = make()
    local start = os.clock()
    result = work(input)
    local elapsed = os.clock() - start
    if elapsed < fastest then fastest = elapsed end
  end
  print(name, fastest, check(result))
end

local nums, strs = numbers(), strings()
best("sort_numbers", function() return copy(nums) end,
     function(t) table.sort(t) return t end,
     function(t) return string.format("%.3f", t[1]) end)
best("sort_strings", function() return copy(strs) end,
     function(t) table.sort(t) return t end,
     function(t) return t[1] end)
local text = string.rep("abc-def ", 1024 * 1024 // 8)
best("replace_all", function() return text end,
     function(s) return (string.gsub(s, "%-", "+")) end,
     function(s) return #s end)
