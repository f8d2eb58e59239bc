program deep_recursion;
// Recursion ten thousand calls deep, plain, through handlers and loops, and
// between two routines.
uses SysUtils;

function SumTo(n: Integer): Int64;
begin
  if n = 0 then
    Result := 0
  else
    Result := n + SumTo(n - 1);
end;

function Guarded(n: Integer): Integer;
var
  k, local: Integer;
begin
  Result := 0;
  if n = 0 then
    Exit;
  local := 0;
  try
    for k := 1 to 1 do
      local := local + Guarded(n - 1) + 1;
  finally
    Result := local;
  end;
end;

function IsOdd(n: Integer): Boolean; forward;

function IsEven(n: Integer): Boolean;
begin
  if n = 0 then
    Result := True
  else
    Result := IsOdd(n - 1);
end;

function IsOdd(n: Integer): Boolean;
begin
  if n = 0 then
    Result := False
  else
    Result := IsEven(n - 1);
end;

function Text(n: Integer): string;
begin
  if n = 0 then
    Result := ''
  else
    Result := Text(n - 1) + Chr(Ord('a') + n mod 26);
end;

begin
  WriteLn(SumTo(10000));
  WriteLn(Guarded(10000));
  WriteLn(IsEven(10001), ' ', IsOdd(10001));
  WriteLn(Length(Text(10000)), ' ', Copy(Text(10000), 9995, 6));
end.

// expect: 50005000
// expect: 10000
// expect: FALSE TRUE
// expect: 10000 lmnopq
