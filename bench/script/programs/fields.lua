-- The same walk over 10,000 records through userdata-like accessor objects.
local records = {}
for i = 1, 10000 do records[i] = {Cantidad = i % 7 + 1, Precio = (i % 13) * 1.5, Importe = 0} end
local ds = {pos = 1}
function ds:First() self.pos = 1 end
function ds:Eof() return self.pos > #records end
function ds:Next() self.pos = self.pos + 1 end
function ds:FieldByName(name)
  local rec, f = records[self.pos], {}
  function f:AsFloat() return rec[name] end
  function f:SetAsFloat(v) rec[name] = v end
  return f
end
local total = 0
ds:First()
while not ds:Eof() do
  ds:FieldByName("Importe"):SetAsFloat(ds:FieldByName("Cantidad"):AsFloat() * ds:FieldByName("Precio"):AsFloat())
  total = total + ds:FieldByName("Importe"):AsFloat()
  ds:Next()
end
print(string.format("%.2f", total))
