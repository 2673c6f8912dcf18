-- Building a long string piece by piece.
local text = ""
for i = 1, 20000 do text = text .. "ab" end
print(#text)
