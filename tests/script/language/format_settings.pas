program format_settings;
// The number separators scripts set through FormatSettings or the older globals,
// TSysCharSet and the Int32 name.
uses SysUtils;
var
  letters: TSysCharSet;
  c: Char;
  n: Int32;
  count: Integer;
  s: string;
begin
  DecimalSeparator := ',';
  WriteLn(FloatToStr(1.5), ' ', DecimalSeparator);
  FormatSettings.DecimalSeparator := '.';
  WriteLn(FloatToStr(2.5), ' ', DecimalSeparator, ' ', FormatSettings.DecimalSeparator);
  ThousandSeparator := ' ';
  WriteLn(Format('%n', [1234567.891]), ' ', FormatFloat('#,##0.00', 1234.5));
  with FormatSettings do
  begin
    DecimalSeparator := ',';
    ThousandSeparator := '.';
  end;
  WriteLn(Format('%.2f', [3.14159]), ' ', Format('%n', [1234.5]), ' ', StrToFloat('7,25') * 2:0:1);
  letters := ['a'..'f', 'x'];
  Include(letters, 'z');
  count := 0;
  s := 'fax box zed';
  for c in s do
    if c in letters then
      Inc(count);
  WriteLn(count, ' ', CharInSet('b', letters), ' ', CharInSet('q', letters), ' ', 'x' in letters);
  n := High(Int32);
  WriteLn(n, ' ', Low(Int32));
end.

// expect: 1,5 ,
// expect: 2.5 . .
// expect: 1 234 567.89 1 234.50
// expect: 3,14 1.234,50 14.5
// expect: 8 TRUE FALSE TRUE
// expect: 2147483647 -2147483648
