-- A counted loop summing numbers.
local sum = 0
for i = 1, 300000 do sum = sum + i end
print(sum)
