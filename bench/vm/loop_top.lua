local start = os.clock()
local s = 0
local i = 0
while true do
  if not (i <= 29999999) then break end
  s = s + i * 0.5
  i = i + 1
end
print(os.clock() - start, s)
