program sets;
type TDay = (Mon, Tue, Wed, Thu, Fri, Sat, Sun);
var
  weekend, work: set of TDay;
  d: TDay;
  c: Char;
begin
  weekend := [Sat, Sun];
  work := [Mon..Fri];
  if Sat in weekend then WriteLn('sat weekend');
  if not (Mon in weekend) then WriteLn('mon not weekend');
  Include(work, Sat);
  Exclude(work, Mon);
  for d := Mon to Sun do
    if d in work then Write(Ord(d));
  WriteLn;
  c := 'k';
  if c in ['a'..'m', 'x'] then WriteLn('in range');
  WriteLn((weekend * work = [Sat]), ' ', ([Mon] <= work));
end.

// expect: sat weekend
// expect: mon not weekend
// expect: 12345
// expect: in range
// expect: TRUE FALSE
