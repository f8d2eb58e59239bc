// Locals declared with a value get it at every call, as globals do once.
var g: Integer = 7;

function Counter(add: Integer): string;
var n: Integer = 10; s: string = 'n=';
begin
  n := n + add;
  Result := s + IntToStr(n);
end;

begin
  WriteLn(Counter(1), ' ', Counter(2), ' ', g);
end.
// expect: n=11 n=12 7
