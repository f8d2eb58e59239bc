program dynamic_arrays_shared;
type TInts = array of Integer;
var a, b: TInts; i: Integer;
function Build(n: Integer): TInts;
var k: Integer;
begin
  SetLength(Result, n);
  for k := 0 to n - 1 do Result[k] := k * 10;
end;
begin
  a := Build(4);
  b := a;
  b[0] := 99;
  WriteLn(a[0], ' ', Length(a));
  a := Copy(a, 1, 2);
  for i := 0 to High(a) do Write(a[i], ' ');
  WriteLn;
end.

// expect: 99 4
// expect: 10 20 
