-- A table {w = 3, h = 4}; 5,000,000 rounds of w = o.w; h = o.h;
-- s = s + w * h, the fields read into locals first.
local start = os.clock()
local o = {w = 3, h = 4}
local s = 0
local i = 0
repeat
  local w = o.w
  local h = o.h
  s = s + w * h
  i = i + 1
until i >= 5000000
print(os.clock() - start, s)
