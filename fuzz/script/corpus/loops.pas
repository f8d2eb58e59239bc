program loops;
var i, n: Integer;
begin
  for i := 1 to 5 do Write(i, ' ');
  WriteLn;
  for i := 5 downto 1 do Write(i);
  WriteLn;
  n := 0;
  while n < 10 do
  begin
    Inc(n);
    if n mod 2 = 0 then Continue;
    if n > 7 then Break;
    Write(n, ',');
  end;
  WriteLn;
  n := 1;
  repeat
    n := n * 2;
  until n > 100;
  WriteLn(n);
  for i := 3 to 1 do WriteLn('never');
end.

// expect: 1 2 3 4 5 
// expect: 54321
// expect: 1,3,5,7,
// expect: 128
