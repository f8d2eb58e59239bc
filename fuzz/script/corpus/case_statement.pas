program case_statement;
procedure Classify(n: Integer);
begin
  case n of
    0: WriteLn('zero');
    1, 2, 3: WriteLn('small');
    4..9: WriteLn('medium');
  else
    WriteLn('large');
  end;
end;
var c: Char;
begin
  Classify(0); Classify(2); Classify(7); Classify(100);
  for c := 'a' to 'e' do
    case c of
      'a', 'e': Write('V');
    else
      Write('c');
    end;
  WriteLn;
end.

// expect: zero
// expect: small
// expect: medium
// expect: large
// expect: VcccV
