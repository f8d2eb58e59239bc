program exit_result;
function FirstNeg(const a: array of Integer): Integer;
var i: Integer;
begin
  for i := 0 to High(a) do
    if a[i] < 0 then Exit(i);
  Result := -1;
end;
function Twice(x: Integer): Integer;
begin
  Twice := x * 2;
end;
procedure Early(x: Integer);
begin
  if x > 0 then Exit;
  WriteLn('non-positive');
end;
begin
  WriteLn(FirstNeg([3, 4, -1, 5]), ' ', FirstNeg([1, 2]));
  WriteLn(Twice(21));
  Early(1);
  Early(0);
end.

// expect: 2 -1
// expect: 42
// expect: non-positive
