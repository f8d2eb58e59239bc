program arrays;
var
  s: array[1..5] of Integer;
  d: array of string;
  m: array[0..2, 0..2] of Integer;
  i, j, total: Integer;
begin
  for i := Low(s) to High(s) do s[i] := i * i;
  total := 0;
  for i := 1 to 5 do total := total + s[i];
  WriteLn(total, ' ', Low(s), ' ', High(s));
  SetLength(d, 3);
  d[0] := 'x'; d[1] := 'y'; d[2] := 'z';
  WriteLn(Length(d), ' ', High(d), ' ', d[0] + d[2]);
  SetLength(d, 5);
  WriteLn(Length(d), ' [', d[4], ']', d[1]);
  for i := 0 to 2 do for j := 0 to 2 do m[i, j] := i * 3 + j;
  WriteLn(m[2, 1], ' ', m[1][2]);
end.

// expect: 55 1 5
// expect: 3 2 xz
// expect: 5 []y
// expect: 7 5
