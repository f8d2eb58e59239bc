program enums;
type TColor = (Red, Green, Blue);
var c: TColor;
function Name(c: TColor): string;
begin
  case c of
    Red: Result := 'red';
    Green: Result := 'green';
    Blue: Result := 'blue';
  end;
end;
begin
  for c := Low(TColor) to High(TColor) do
    WriteLn(Ord(c), ' ', Name(c));
  c := Succ(Red);
  WriteLn(Name(c), ' ', Name(Pred(Blue)), ' ', Ord(High(TColor)));
end.

// expect: 0 red
// expect: 1 green
// expect: 2 blue
// expect: green green 2
