program typed_arithmetic;
// Arithmetic on typed variables, array elements and results: stores wrap to the
// variable's type, integer and real operands mix as they do in expressions with
// Variants, and a var parameter that names an array element writes that element.
type
  TInts = array of Integer;
var
  i, j, k: Integer;
  b: Byte;
  n: Int64;
  x, y: Double;
  c: Currency;
  a: TInts;
  d: array[1..3] of Double;
  bytes: array[0..1] of Byte;
  ok: Boolean;

procedure Twice(var v: Integer);
begin
  v := v + 1;
  a[0] := 100;
  v := v * 2;
end;

function Scaled(m: Integer): Double;
begin
  Result := m / 4;
end;

function SumTo(limit: Integer): Integer;
var
  total: Integer;

  procedure Add(step: Integer);
  begin
    total := total + step * 2 - 1;
  end;

begin
  total := 0;
  for k := 1 to limit do
    Add(k);
  Result := total;
end;

begin
  i := 2147483647;
  i := i + 1;
  WriteLn(i);
  i := 65536;
  i := i * i + 7;
  WriteLn(i);
  n := 9223372036854775807;
  n := n + 1;
  WriteLn(n);
  j := 3;
  i := 1103515245;
  n := i * j;
  WriteLn(n);
  i := -7;
  j := 2;
  WriteLn(i div j, ' ', i mod j, ' ', i div -1, ' ', i mod -1);

  SetLength(a, 4);
  for k := 0 to 3 do
    a[k] := k * 10;
  a[a[1] div 10 + 1] := a[3] - 5;
  WriteLn(a[0], ' ', a[1], ' ', a[2], ' ', a[3]);
  Twice(a[0]);
  WriteLn(a[0]);
  bytes[1] := 250;
  bytes[1] := bytes[1] + 10;
  b := bytes[1] - 5;
  WriteLn(bytes[1], ' ', b);

  x := 0;
  for k := 1 to 3 do
  begin
    d[k] := k * 1.5;
    x := x + d[k] / k;
  end;
  WriteLn(x:0:3, ' ', d[2]:0:2);
  y := 7;
  x := y / 2 + 7 div 2;
  WriteLn(x:0:2);
  WriteLn(Scaled(3):0:2, ' ', Scaled(3) * 2 > 1.4, ' ', 2 < 2.5, ' ', i < -7.5);

  c := 0;
  for k := 1 to 10 do
    c := c + 0.1;
  c := c + k;
  WriteLn(c:0:4, ' ', c = 11);

  ok := (k >= 10) and not (x < 0);
  WriteLn(ok, ' ', (a[1] > 5) or (a[9 - 9] = 0));
  WriteLn(SumTo(10));
end.

// expect: -2147483648
// expect: 7
// expect: -9223372036854775808
// expect: 3310545735
// expect: -3 -1 7 0
// expect: 0 10 25 30
// expect: 200
// expect: 4 255
// expect: 4.500 3.00
// expect: 6.50
// expect: 0.75 TRUE TRUE FALSE
// expect: 11.0000 TRUE
// expect: TRUE TRUE
// expect: 100
