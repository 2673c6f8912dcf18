-- An array of 200,000 numbers: filled by index, then summed by index; repeated R times.
local function run()
  local a = {}
  for i = 0, 199999 do a[i + 1] = i * 2 end
  local sum = 0
  for i = 0, 199999 do sum = sum + a[i + 1] end
  return sum
end
local r, x = tonumber(arg[1]) or 1, 0
for _ = 1, r do x = run() end
print(x)
