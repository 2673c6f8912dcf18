-- Sorting 3000 pseudo-random numbers with a comparison function (table.sort).
local a = {}
local seed = 1
for i = 1, 3000 do seed = (seed * 75 + 74) % 65537; a[#a + 1] = seed end
table.sort(a, function(x, y) return x < y end)
print(a[1])
