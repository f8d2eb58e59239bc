program records;
type
  TPoint = record
    X, Y: Integer;
    Name: string;
  end;
var a, b: TPoint;
procedure Move(var p: TPoint; dx: Integer);
begin
  p.X := p.X + dx;
end;
begin
  a.X := 1; a.Y := 2; a.Name := 'A';
  b := a;
  b.X := 10; b.Name := 'B';
  Move(a, 5);
  WriteLn(a.X, ' ', a.Y, ' ', a.Name);
  WriteLn(b.X, ' ', b.Y, ' ', b.Name);
end.

// expect: 6 2 A
// expect: 10 2 B
