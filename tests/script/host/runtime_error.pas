var z, x: Integer;
begin
  z := 0;
  WriteLn('before');
  x := 10 div z;
  WriteLn('after');
end.
// expect: before
// expect error: 5:3: Division by zero
