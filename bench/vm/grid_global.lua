-- g[i][j] = i * j for a 500 x 500 grid in a global, loops tested at the
-- bottom; then 16 passes of s = s + g[i][j], loops tested at the top.
local start = os.clock()
grid = {}
local i = 0
repeat
  grid[i + 1] = {}
  local j = 0
  repeat
    grid[i + 1][j + 1] = i * j
    j = j + 1
  until j >= 500
  i = i + 1
until i >= 500
local s, r = 0, 0
while r < 16 do
  i = 0
  while i < 500 do
    local j = 0
    while j < 500 do
      s = s + grid[i + 1][j + 1]
      j = j + 1
    end
    i = i + 1
  end
  r = r + 1
end
print(os.clock() - start, s)
