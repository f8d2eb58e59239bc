program params;
procedure Swap(var a, b: Integer);
var t: Integer;
begin
  t := a; a := b; b := t;
end;
procedure GetPair(out x: Integer; out y: string);
begin
  x := 42; y := 'answer';
end;
function Greet(const name: string; times: Integer = 2): string;
var i: Integer;
begin
  Result := '';
  for i := 1 to times do Result := Result + name;
end;
var a, b: Integer; s: string;
begin
  a := 1; b := 2;
  Swap(a, b);
  WriteLn(a, ' ', b);
  GetPair(a, s);
  WriteLn(a, ' ', s);
  WriteLn(Greet('ab'), ' ', Greet('c', 3));
end.

// expect: 2 1
// expect: 42 answer
// expect: abab ccc
