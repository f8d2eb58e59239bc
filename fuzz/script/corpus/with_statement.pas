program with_statement;
type
  TInner = record A, B: Integer; end;
  TOuter = record Inner: TInner; Title: string; end;
var o: TOuter;
begin
  with o do
  begin
    Title := 'box';
    with Inner do
    begin
      A := 3;
      B := A * 2;
    end;
  end;
  WriteLn(o.Title, ' ', o.Inner.A, ' ', o.Inner.B);
end.

// expect: box 3 6
