var i: Integer; x, s: Double;
begin
  s := 0; x := 0;
  for i := 1 to 2000000 do
  begin
    x := x + 0.5;
    s := s + x * 1.0001 / (i + 1.0);
  end;
  WriteLn(s:0:3);
end.
