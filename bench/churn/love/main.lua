-- The churn benchmark in LOVE: COUNT tables a frame made in love.update and
-- dropped again, in the four shapes of churn.game: "own" (each bullet
-- {x, y, dx, dy} is dropped by the next update, as a bullet that destroys
-- itself in its step), "with" (the motes made this update are all dropped
-- at its end), "holder" ({x, y, s = {}, a = {0, 0, 0}}, dropped by the next
-- update) and "bare" ({x, y}, dropped by the next update, as an instance
-- without variables). Prints resident memory at even intervals after the
-- warm-up (the first tenth of the frames), its level (highest / first
-- sample) and the worst love.update. With "live N", holds N tables {x, y, dx, dy} and
-- prints the resident bytes each adds; with "live-fields N", N tables that
-- also hold every value a script can read off an instance (its built-in
-- variables: position, start and previous position, motion, image, sprite,
-- mask, depth, layer, ids, bounding box and flags), as our instance does.
-- usage: love DIR SHAPE COUNT FRAMES SAMPLES   |   love DIR live N   |   love DIR live-fields N
local shape, count, frames, samples = "own", 10000, 36000, 12
local frame, warmup, every = 0, 0, 1
local live, list = {}, {}
local worst, levels = 0, {}

local function resident()
  local f = io.open("/proc/self/status")
  local kb = -1
  for line in f:lines() do
    local v = line:match("^VmRSS:%s+(%d+)")
    if v then kb = tonumber(v) end
  end
  f:close()
  return kb
end

local function measureLive(n)
  collectgarbage("collect")
  local before = resident()
  for i = 1, n do
    live[i] = {x = i % 640, y = math.floor(i / 640), dx = 0.5, dy = -0.5}
  end
  local after = resident()
  print(string.format("love live: %d tables with x, y, dx, dy: %.0f resident bytes each", n, (after - before) * 1024 / n))
  love.event.quit()
end

local function measureLiveFields(n)
  collectgarbage("collect")
  local before = resident()
  for i = 1, n do
    local x, y = i % 640, math.floor(i / 640)
    live[i] = {
      x = x, y = y, dx = 0.5, dy = -0.5,
      xstart = x, ystart = y, xprevious = x, yprevious = y,
      hspeed = 0, vspeed = 0, speed = 0, direction = 0, friction = 0, gravity = 0, gravity_direction = 270,
      sprite_index = 0, image_index = 0, image_speed = 1, image_xscale = 1, image_yscale = 1,
      image_angle = 0, image_alpha = 1, image_blend = 0xFFFFFF, mask_index = -1,
      id = 100000 + i, object_index = 0, depth = 0, layer = 1,
      bbox_left = x, bbox_top = y, bbox_right = x + 3, bbox_bottom = y + 3,
      visible = true, solid = false, persistent = false,
    }
  end
  local after = resident()
  print(string.format("love live-fields: %d tables with an instance's fields and dx, dy: %.0f resident bytes each", n, (after - before) * 1024 / n))
  love.event.quit()
end

function love.load(args)
  local a = {}
  for _, v in ipairs(args) do a[#a + 1] = v end
  if a[1] == "live" then return measureLive(tonumber(a[2])) end
  if a[1] == "live-fields" then return measureLiveFields(tonumber(a[2])) end
  shape = a[1] or shape
  count = tonumber(a[2]) or count
  frames = tonumber(a[3]) or frames
  samples = tonumber(a[4]) or samples
  warmup = math.floor(frames / 10)
  every = math.max(1, math.floor((frames - warmup) / math.max(1, samples)))
  io.write(string.format("love %s %d a frame, %d frames (warm-up %d): resident MB", shape, count, frames, warmup))
end

function love.update(dt)
  if frames == nil or count == nil then return end
  local t = love.timer.getTime()
  frame = frame + 1
  if shape == "holder" then
    list = {}
    for i = 1, count do list[i] = {x = i, y = 0, s = {}, a = {0, 0, 0}} end
  elseif shape == "bare" then
    list = {}
    for i = 1, count do list[i] = {x = i, y = 0} end
  elseif shape == "with" then
    local motes = {}
    for i = 1, count do motes[i] = {x = i, y = 0, dx = 0.5, dy = -0.5} end
    motes = nil
  else
    list = {}
    for i = 1, count do list[i] = {x = i, y = 0, dx = 0.5, dy = -0.5} end
  end
  local took = (love.timer.getTime() - t) * 1000
  if frame <= warmup then return end
  if took > worst then worst = took end
  if (frame - warmup) % every == 0 or frame == warmup + 1 then
    levels[#levels + 1] = resident()
    io.write(string.format(" %.1f", levels[#levels] / 1024))
    io.flush()
  end
  if frame == frames then
    local highest = 0
    for _, kb in ipairs(levels) do if kb > highest then highest = kb end end
    print(string.format("\nlove %s %d: level %.3f (highest / first after warm-up); worst love.update %.3f ms",
      shape, count, highest / levels[1], worst))
    love.event.quit()
  end
end
