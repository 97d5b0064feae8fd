-- Globals as a game keeps them: points, hit points, a countdown and a pace.
local start = os.clock()
points = 0
hp = 3
countdown = 5000000
pace = 0.5
local s = 0
local i = 0
while i < 5000000 do
  points = points + i * 2
  if hp > 0 then
    countdown = countdown - 1
  end
  s = s + pace
  i = i + 1
end
print(os.clock() - start, points + countdown + s)
