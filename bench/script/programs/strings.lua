local parts, n = {}, 0
for i = 1, 200000 do
  parts[#parts + 1] = tostring(i % 10)
  if parts[#parts] == "7" then n = n + 1 end
end
local s = table.concat(parts)
print(#s, n)
