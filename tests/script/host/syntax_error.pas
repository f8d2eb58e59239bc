var i: Integer;
begin
  i := 1
  i := 2;
end.
// expect error: 4:3: ';' expected but identifier 'i' found
