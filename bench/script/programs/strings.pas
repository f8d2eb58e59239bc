var i, n: Integer; s: string;
begin
  s := '';
  n := 0;
  for i := 1 to 200000 do
  begin
    s := s + IntToStr(i mod 10);
    if Copy(s, Length(s), 1) = '7' then n := n + 1;
  end;
  WriteLn(Length(s), ' ', n);
end.
