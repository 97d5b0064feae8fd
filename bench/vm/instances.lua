-- 600 frames of 10,000 instances made and destroyed: a table of the fields
-- an instance is made with, kept in a list, then dropped.
local start = os.clock()
local made = 0
for frame = 1, 600 do
  local a = {}
  for i = 0, 9999 do
    a[i + 1] = {x = i % 640, y = i / 640, depth = 0, object = 1}
  end
  made = 0
  for i = 1, 10000 do
    a[i] = nil
    made = made + 1
  end
end
print(os.clock() - start, made)
