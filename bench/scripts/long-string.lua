-- Building a long string piece by piece, repeated R times (the first argument).
local function run()
  local text = ""
  for i = 1, 20000 do text = text .. "ab" end
  return #text
end
local r, x = tonumber(arg[1]) or 1, 0
for _ = 1, r do x = run() end
print(x)
