program string_rtl;
uses SysUtils, Math;
begin
  WriteLn(StringReplace('a-b-c', '-', '+', [rfReplaceAll]));
  WriteLn(StringReplace('a-b-c', '-', '+', []));
  WriteLn(StringReplace('aXbx', 'x', '_', [rfReplaceAll, rfIgnoreCase]));
  WriteLn('[', Trim('  pad  '), '][', TrimLeft('  l'), '][', TrimRight('r  '), ']');
  WriteLn(QuotedStr('it''s'), ' ', UpperCase('abc'), ' ', LowerCase('ABC'));
  WriteLn(IntToStr(-42), ' ', StrToInt('123') + 1, ' ', StrToIntDef('x', 7), ' ', IntToHex(255, 4));
  WriteLn(CompareText('abc', 'ABC'), ' ', SameText('x', 'X'), ' ', StringOfChar('*', 3));
  WriteLn(Round(2.5), ' ', Round(3.5), ' ', Trunc(-2.7), ' ', Round(-2.5));
  WriteLn(Max(3, 9), ' ', Min(3, 9));
end.

// expect: a+b+c
// expect: a+b-c
// expect: a_b_
// expect: [pad][l][r]
// expect: 'it''s' ABC abc
// expect: -42 124 7 00FF
// expect: 0 TRUE ***
// expect: 2 4 -2 -2
// expect: 9 3
