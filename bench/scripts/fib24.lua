-- A recursive function: fib(24), repeated R times (the first argument, default 1).
local function fib(n) if n < 2 then return n else return fib(n - 1) + fib(n - 2) end end
local r, x = tonumber(arg[1]) or 1, 0
for _ = 1, r do x = fib(24) end
print(x)
