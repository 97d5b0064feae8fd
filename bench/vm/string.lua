local start = os.clock()
local s = ""
local i = 0
while i < 100000 do
  s = s .. "x"
  i = i + 1
end
print(os.clock() - start, #s)
