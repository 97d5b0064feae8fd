-- The scene benchmark in LOVE: 10,000 tables moved in love.update by a
-- random speed of -2 to 2 on each axis, turning back at the window's edges,
-- and drawn in love.draw with love.graphics.draw of one 4 x 4 image, for 600
-- frames. Prints frames per second and the mean update and draw times of a
-- frame (draw is everything outside love.update, presenting included).
local N, FRAMES = 10000, 600
local image, movers
local frame, updateTime, started = 0, 0, nil

function love.load()
  local data = love.image.newImageData(4, 4)
  data:mapPixel(function() return 1, 1, 1, 1 end)
  image = love.graphics.newImage(data)
  movers = {}
  for i = 1, N do
    movers[i] = {x = (i * 37) % 636, y = (i * 91) % 476, dx = love.math.random() * 4 - 2, dy = love.math.random() * 4 - 2}
  end
end

function love.update()
  if started == nil then started = love.timer.getTime() end
  local t = love.timer.getTime()
  for i = 1, N do
    local m = movers[i]
    m.x = m.x + m.dx
    if m.x < 0 or m.x > 636 then m.dx = -m.dx end
    m.y = m.y + m.dy
    if m.y < 0 or m.y > 476 then m.dy = -m.dy end
  end
  updateTime = updateTime + (love.timer.getTime() - t)
end

function love.draw()
  for i = 1, N do
    local m = movers[i]
    love.graphics.draw(image, m.x, m.y)
  end
  frame = frame + 1
  if frame == FRAMES then
    local total = love.timer.getTime() - started
    local update = updateTime * 1000 / FRAMES
    print(string.format("love: %d instances, %d frames: %.1f fps, update %.2f ms, draw %.2f ms a frame",
      N, FRAMES, FRAMES / total, update, total * 1000 / FRAMES - update))
    love.event.quit()
  end
end
