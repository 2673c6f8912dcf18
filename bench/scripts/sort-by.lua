-- Sorting 3000 pseudo-random numbers with a comparison function (table.sort), repeated
-- R times (the first argument).
local function run()
  local a = {}
  local seed = 1
  for i = 1, 3000 do seed = (seed * 75 + 74) % 65537; a[#a + 1] = seed end
  table.sort(a, function(x, y) return x < y end)
  return a[1]
end
local r, x = tonumber(arg[1]) or 1, 0
for _ = 1, r do x = run() end
print(x)
