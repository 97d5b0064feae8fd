-- The particle benchmark in LOVE, the twin of bench_particles, written the
-- way a LOVE game uses particles: 20 ParticleSystems at the same places,
-- each emitting 1,200 particles a second from a 60 x 60 area that live 100
-- frames (2,000 live each) at 60 to 180 pixels a second in every direction,
-- stepped by 1/60 s a frame. The disk is the runner's disk shape at a
-- quarter of its 64 x 64 size; the sprite an 8 x 8 white image. The
-- systems run 100 untimed steps first, then two untimed frames; update is
-- the time of the ParticleSystem:update calls, draw everything else of a
-- frame (love.graphics.draw of each system and presenting).
-- usage: love DIR [SCENE [FRAMES]]
local scenes = {
  ["shapes"] = {},
  ["shapes-additive"] = {additive = true},
  ["shapes-colours"] = {colours = true},
  ["sprites"] = {sprite = true},
}
local dt = 1 / 60
local name, scene, frames
local systems = {}
local frame, warmup, updateTime, started = 0, 2, 0, nil

function love.load(args)
  name = args[1] or "shapes"
  scene = scenes[name]
  if scene == nil then error("no scene " .. name) end
  frames = tonumber(args[2] or "") or 200
  local image
  if scene.sprite then
    local data = love.image.newImageData(8, 8)
    data:mapPixel(function() return 1, 1, 1, 1 end)
    image = love.graphics.newImage(data)
  else
    image = love.graphics.newImage("disk.png")
  end
  for k = 0, 19 do
    local ps = love.graphics.newParticleSystem(image, 2100)
    ps:setParticleLifetime(100 * dt, 100 * dt)
    ps:setEmissionRate(20 / dt)
    ps:setEmissionArea("uniform", 30, 30)
    ps:setSpeed(60, 180)
    ps:setSpread(2 * math.pi)
    if not scene.sprite then ps:setSizes(0.25) end
    if scene.colours then
      ps:setColors(1, 1, 0, 1, 1, 0.5, 0, 0.8, 1, 0, 0, 0)
    end
    systems[#systems + 1] = {ps = ps, x = (k % 5) * 128 + 64, y = math.floor(k / 5) * 120 + 60}
  end
  for step = 1, 100 do
    for i = 1, #systems do systems[i].ps:update(dt) end
  end
end

function love.update()
  if started == nil and frame == warmup then started = love.timer.getTime() end
  local t = love.timer.getTime()
  for i = 1, #systems do systems[i].ps:update(dt) end
  if started ~= nil then updateTime = updateTime + (love.timer.getTime() - t) end
end

function love.draw()
  if scene.additive then love.graphics.setBlendMode("add") end
  for i = 1, #systems do love.graphics.draw(systems[i].ps, systems[i].x, systems[i].y) end
  love.graphics.setBlendMode("alpha")
  frame = frame + 1
  if frame == warmup + frames then
    local total = love.timer.getTime() - started
    local live = 0
    for i = 1, #systems do live = live + systems[i].ps:getCount() end
    local update = updateTime * 1000 / frames
    print(string.format("love %s: 20 systems, %d live particles, %d frames: update %.3f ms, draw %.3f ms a frame",
      name, live, frames, update, total * 1000 / frames - update))
    love.event.quit()
  end
end
