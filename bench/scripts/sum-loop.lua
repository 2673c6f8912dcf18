-- A counted loop summing numbers, repeated R times (the first argument, default 1).
local function run()
  local sum = 0
  for i = 1, 300000 do sum = sum + i end
  return sum
end
local r, x = tonumber(arg[1]) or 1, 0
for _ = 1, r do x = run() end
print(x)
