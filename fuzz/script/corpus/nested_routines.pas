program nested_routines;
function IsEven(n: Integer): Boolean; forward;
function IsOdd(n: Integer): Boolean;
begin
  if n = 0 then Result := False else Result := IsEven(n - 1);
end;
function IsEven(n: Integer): Boolean;
begin
  if n = 0 then Result := True else Result := IsOdd(n - 1);
end;
function SumTo(n: Integer): Integer;
var acc: Integer;
  procedure Add(k: Integer);
  begin
    acc := acc + k;
    if k > 1 then Add(k - 1);
  end;
begin
  acc := 0;
  Add(n);
  SumTo := acc;
end;
begin
  WriteLn(IsEven(10), ' ', IsOdd(7), ' ', IsEven(3));
  WriteLn(SumTo(100));
end.

// expect: TRUE TRUE FALSE
// expect: 5050
