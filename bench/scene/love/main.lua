-- The scene benchmark in LOVE, the twin of bench_scene: one scene a run,
-- written the way a LOVE game is written. The movers are tables moved in
-- love.update by a random speed of -2 to 2 on each axis, turning back at the
-- edges of the window (or of a 64 x 64 box in the middle when clustered),
-- and drawn in love.draw with love.graphics.draw of a 4 x 4 image (LOVE
-- batches consecutive draws of one image itself). Prints frames per second
-- and the mean update and draw times of a frame (draw is everything outside
-- love.update, presenting included) and the CPU time of a frame (os.clock:
-- every thread of the process). The first frames are not timed, as in
-- bench_scene.
-- usage: love DIR [SCENE [FRAMES]]   (the scenes of SceneBench.cpp)
local scenes = {
  ["spread-1k"] = {count = 1000, frames = 600},
  ["spread-10k"] = {count = 10000, frames = 150},
  ["spread-50k"] = {count = 50000, frames = 30},
  ["clustered-10k"] = {count = 10000, frames = 150, clustered = true},
  ["pages-10k"] = {count = 10000, frames = 20, pages = 4},
  -- Four 4 x 4 quads of one 8 x 8 image, as LOVE's users draw an atlas.
  ["atlas-10k"] = {count = 10000, frames = 150, quads = 4},
  ["static-10k"] = {count = 10000, frames = 150, still = true},
  ["rotated-10k"] = {count = 10000, frames = 150, spin = true},
  ["text-500"] = {count = 0, frames = 100, text = 500},
  ["text-500-ttf"] = {count = 0, frames = 100, text = 500, ttf = 12},
  -- A LOVE game always draws from its own code: the same as spread-10k.
  ["selfdraw-10k"] = {count = 10000, frames = 150},
}
-- The system's DejaVu Sans, which bench_scene's text-500-ttf adds too.
local kTtf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
local name, scene, frames
local images, movers = {}, {}
local low, highX, highY = {0, 0}, 636, 476
local warmup = 2
local frame, updateTime, started, cpuStarted = 0, 0, nil, nil

function love.load(args)
  name = args[1] or "spread-10k"
  scene = scenes[name]
  if scene == nil then error("no scene " .. name) end
  frames = tonumber(args[2] or "") or scene.frames
  if scene.clustered then low, highX, highY = {288, 208}, 348, 268 end
  if scene.ttf then
    local file = assert(io.open(kTtf, "rb"))
    local bytes = file:read("a")
    file:close()
    love.graphics.setFont(love.graphics.newFont(love.filesystem.newFileData(bytes, "DejaVuSans.ttf"), scene.ttf))
  end
  local data = love.image.newImageData(4, 4)
  data:mapPixel(function() return 1, 1, 1, 1 end)
  for p = 1, scene.pages or 1 do images[p] = love.graphics.newImage(data) end
  local quads = {}
  if scene.quads then
    local atlasData = love.image.newImageData(8, 8)
    atlasData:mapPixel(function() return 1, 1, 1, 1 end)
    images[1] = love.graphics.newImage(atlasData)
    for q = 0, scene.quads - 1 do quads[q + 1] = love.graphics.newQuad(q % 2 * 4, math.floor(q / 2) * 4, 4, 4, 8, 8) end
  end
  for i = 1, scene.count do
    local x, y = (i - 1) * 37 % 636, (i - 1) * 91 % 476
    if scene.clustered then x, y = 288 + (i - 1) * 37 % 60, 208 + (i - 1) * 91 % 60 end
    movers[i] = {x = x, y = y, dx = love.math.random() * 4 - 2, dy = love.math.random() * 4 - 2,
                 image = images[(i - 1) % #images + 1], quad = quads[(i - 1) % 4 + 1], angle = 0}
  end
end

-- The movers' step, the same in the frames timed and the frames before.
local function move()
  if not scene.still then
    for i = 1, #movers do
      local m = movers[i]
      m.x = m.x + m.dx
      if m.x < low[1] or m.x > highX then m.dx = -m.dx end
      m.y = m.y + m.dy
      if m.y < low[2] or m.y > highY then m.dy = -m.dy end
      if scene.spin then m.angle = m.angle - math.rad(3) end
    end
  end
end

function love.update()
  if started == nil then
    if frame < warmup then
      move()
      return
    end
    started, cpuStarted = love.timer.getTime(), os.clock()
  end
  local t = love.timer.getTime()
  move()
  updateTime = updateTime + (love.timer.getTime() - t)
end

function love.draw()
  if scene.text then
    for i = 0, scene.text - 1 do
      love.graphics.print("The quick brown fox jumps over the lazy dog", 8, i * 12 % 468)
    end
  elseif scene.spin then
    for i = 1, #movers do
      local m = movers[i]
      love.graphics.draw(m.image, m.x, m.y, m.angle, 2, 2)
    end
  elseif scene.quads then
    for i = 1, #movers do
      local m = movers[i]
      love.graphics.draw(m.image, m.quad, m.x, m.y)
    end
  else
    for i = 1, #movers do
      local m = movers[i]
      love.graphics.draw(m.image, m.x, m.y)
    end
  end
  frame = frame + 1
  if frame == warmup + frames then
    local total = love.timer.getTime() - started
    local update = updateTime * 1000 / frames
    local cpu = (os.clock() - cpuStarted) * 1000 / frames
    print(string.format("love %s: %d instances, %d frames: %.1f fps, update %.2f ms, draw %.2f ms, cpu %.2f ms a frame",
      name, scene.count, frames, frames / total, update, total * 1000 / frames - update, cpu))
    love.event.quit()
  end
end
