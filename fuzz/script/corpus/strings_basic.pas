program strings_basic;
var s: string; c: Char;
begin
  s := 'Hello, World';
  WriteLn(Length(s), ' ', Copy(s, 1, 5), ' ', Pos('World', s));
  Delete(s, 6, 7);
  WriteLn(s);
  Insert(' there', s, 6);
  WriteLn(s);
  c := s[1];
  s[1] := 'J';
  WriteLn(c, ' ', s, ' ', UpCase('q'));
  WriteLn('it''s', ' ', #65#66, 'C'#68);
  WriteLn(Copy('abc', 2, 100), '|', Copy('abc', 5, 1), '|', Pos('z', 'abc'));
end.

// expect: 12 Hello 8
// expect: Hello
// expect: Hello there
// expect: H Jello there Q
// expect: it's ABCD
// expect: bc||0
