-- 1,000,000 distinct numbers in one table, filled by index.
local a = {}
for i = 0, 999999 do a[i + 1] = i * 2 end
print(#a)
