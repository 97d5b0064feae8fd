-- self.cells, a 300 x 300 grid of zeros; 40 rounds of
-- cells[i][j] = cells[i][j] + (i + j), loops tested at the bottom; then the
-- sum of the cells.
local start = os.clock()
local self = {cells = {}}
local i = 0
repeat
  self.cells[i + 1] = {}
  local j = 0
  repeat
    self.cells[i + 1][j + 1] = 0
    j = j + 1
  until j >= 300
  i = i + 1
until i >= 300
local r = 0
repeat
  i = 0
  repeat
    local j = 0
    repeat
      self.cells[i + 1][j + 1] = self.cells[i + 1][j + 1] + (i + j)
      j = j + 1
    until j >= 300
    i = i + 1
  until i >= 300
  r = r + 1
until r >= 40
local s = 0
i = 0
repeat
  local j = 0
  repeat
    s = s + self.cells[i + 1][j + 1]
    j = j + 1
  until j >= 300
  i = i + 1
until i >= 300
print(os.clock() - start, s)
