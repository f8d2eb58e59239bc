local n, a, seed = 3000, {}, 12345
for i = 0, n - 1 do
  seed = (seed * 1103515245 + 12345) % 2147483648
  a[i] = seed % 100000
end
for i = 1, n - 1 do
  local t, j = a[i], i - 1
  while j >= 0 and a[j] > t do a[j + 1] = a[j]; j = j - 1 end
  a[j + 1] = t
end
print(a[0], a[n - 1])
