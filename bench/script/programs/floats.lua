local s, x = 0.0, 0.0
for i = 1, 2000000 do
  x = x + 0.5
  s = s + x * 1.0001 / (i + 1.0)
end
print(string.format("%.3f", s))
