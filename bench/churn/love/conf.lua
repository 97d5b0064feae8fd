-- The LOVE side of the churn benchmark runs without a window: nothing is
-- drawn, and only the frame loop and the Lua collector are measured.
function love.conf(t)
  t.window = false
  t.modules.window = false
  t.modules.graphics = false
  t.modules.audio = false
  t.modules.sound = false
end
