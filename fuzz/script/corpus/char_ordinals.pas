program char_ordinals;
var c: Char; s: string; i: Integer; b: Byte;
begin
  s := '';
  for c := 'a' to 'f' do s := s + UpCase(c);
  WriteLn(s, ' ', Ord('A'), ' ', Chr(98), ' ', Succ('y'), ' ', Pred('b'));
  i := 10; Inc(i); Inc(i, 5); Dec(i, 2);
  WriteLn(i, ' ', Odd(i), ' ', Abs(-7), ' ', Sqr(4));
  b := 255; b := b + 1;
  WriteLn(b);
end.

// expect: ABCDEF 65 b z a
// expect: 14 FALSE 7 16
// expect: 0
