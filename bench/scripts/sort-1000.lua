-- Insertion sort of 1,000 pseudo-random numbers, repeated R times (the first argument).
local function run()
  local a = {}
  local seed = 1
  for i = 1, 1000 do seed = (seed * 75 + 74) % 65537; a[#a + 1] = seed end
  for i = 2, #a do
    local v = a[i]
    local j = i - 1
    while j >= 1 and a[j] > v do a[j + 1] = a[j]; j = j - 1 end
    a[j + 1] = v
  end
  return a[1]
end
local r, x = tonumber(arg[1]) or 1, 0
for _ = 1, r do x = run() end
print(x)
