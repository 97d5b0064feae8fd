-- The LOVE side of the particle benchmark: a 640 x 480 window without vsync
-- and without audio (Xvfb has no sound device).
function love.conf(t)
  t.window.width = 640
  t.window.height = 480
  t.window.vsync = 0
  t.window.title = "Particles Bench"
  t.modules.audio = false
  t.modules.sound = false
end
