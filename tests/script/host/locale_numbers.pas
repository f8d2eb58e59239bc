// Spanish number texts: ',' decimals, '.' thousands.
begin
  WriteLn(FloatToStr(1.5), ' ', FloatToStr(0.1 + 0.2), ' ', FloatToStr(1/3));
  WriteLn(Format('%.2f|%n|%m|%d|%5s|%-3s|', [1234.567, 1234.5, 9.99, 42, 'ab', 'x']));
  WriteLn(FormatFloat('#,##0.00', 1234.5), ' ', FormatFloat('0.##', 2.5), ' ', FormatFloat('0.00', 2.675));
  WriteLn(FormatFloat('#,##0.00 €;-#,##0.00 €', -1234.5), ' ', FormatFloat('000', 7));
  WriteLn(StrToFloat('1,5') + 1, ' ', StrToFloatDef('1.5', -1):0:0);
  WriteLn(FloatToStr(1E20), ' ', FloatToStr(0.00001), ' ', FloatToStr(-0.25));
  WriteLn(Format('%e', [1.5]), ' ', Format('%.3d', [7]), ' ', Format('%x', [255]));
end.
// expect: 1,5 0,3 0,333333333333333
// expect: 1234,57|1.234,50|9,99 €|42|   ab|x  |
// expect: 1.234,50 2,5 2,68
// expect: -1.234,50 € 007
// expect:  2.5000000000000000E+000 -1
// expect: 1E20 1E-5 -0,25
// expect: 1,50000000000000E+000 007 FF
