var c: Currency; i: Integer; d: Double;
begin
  c := 0;
  d := 0;
  for i := 1 to 10 do begin c := c + 0.1; d := d + 0.1; end;
  WriteLn(c = 1, ' ', d = 1);
  c := 19.99;
  WriteLn(CurrToStr(c * 3), ' ', CurrToStr(c / 4));
  WriteLn(qRound(2.675, 2):0:2, ' ', qRound(-2.5, 0):0:0, ' ', qRound(1.005):0:2);
end.
// expect: TRUE FALSE
// expect: 59,97 4,9975
// expect: 2.68 -3 1.01
