program typed_constants;
// Typed constants and initialised variables of record and array types.
type
  TPoint = record
    X, Y: Integer;
  end;
  TLine = record
    Name: string;
    Ends: array[0..1] of TPoint;
    Rate: Double;
  end;
  TGrid = array[1..2, 1..3] of Integer;
const
  Origin: TPoint = (X: 0; Y: 0);
  Corner: TPoint = (X: 3; Y: -4);
  Diagonal: TLine = (Name: 'diag'; Ends: ((X: 1; Y: 1), (X: 5; Y: 5)); Rate: 0.5);
  Grid: TGrid = ((1, 2, 3), (4, 5, 6));
  Words: array[0..2] of string = ('uno', 'dos', 'tres');
  Points: array[1..2] of TPoint = ((X: 7; Y: 8), (X: 9; Y: 10));
  Cube: array[0..1, 0..1, 0..1] of Char = ((('a', 'b'), ('c', 'd')), (('e', 'f'), ('g', 'h')));
  Nine: Integer = (1 + 2) * 3;
  Five: Integer = (5);
var
  Start: TPoint = (X: 2; Y: 3);
  i, j, total: Integer;

function Length2(const p: TPoint): Integer;
begin
  Result := p.X * p.X + p.Y * p.Y;
end;

procedure Local;
const
  Inner: TPoint = (X: 11; Y: 12);
  Small: array[0..1, 0..1] of Integer = ((1, 0), (0, 1));
begin
  WriteLn(Inner.X + Inner.Y, ' ', Small[0, 0] + Small[1, 1] + Small[0][1]);
end;

begin
  WriteLn(Origin.X, ' ', Origin.Y, ' ', Length2(Corner));
  WriteLn(Diagonal.Name, ' ', Diagonal.Ends[1].X, ' ', Diagonal.Ends[0].Y, ' ', Diagonal.Rate:0:2);
  total := 0;
  for i := 1 to 2 do
    for j := 1 to 3 do
      total := total * 10 + Grid[i, j];
  WriteLn(total, ' ', Grid[2][3], ' ', High(Grid), ' ', High(Grid[1]));
  WriteLn(Words[0], ' ', Words[2], ' ', Points[2].Y, ' ', Cube[1, 0, 1], Cube[0][1][0]);
  WriteLn(Nine, ' ', Five);
  Start.X := Start.X + 10;
  WriteLn(Start.X, ' ', Start.Y);
  Local;
end.

// expect: 0 0 25
// expect: diag 5 1 0.50
// expect: 123456 6 2 3
// expect: uno tres 10 fc
// expect: 9 5
// expect: 12 3
// expect: 23 2
