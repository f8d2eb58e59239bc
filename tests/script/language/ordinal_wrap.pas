program ordinal_wrap;
// Inc and Dec keep the variable's type: they wrap as x := x + n does.
type
  TDay = (Mon, Tue, Wed);
  TCounter = record
    Hits: Byte;
  end;
var
  b: Byte;
  sh: ShortInt;
  w: Word;
  i: Integer;
  l: LongInt;
  i32: Int32;
  card: Cardinal;
  n: Int64;
  c: Char;
  d: TDay;
  s: string;
  k: Integer;
  rec: TCounter;
  bytes: array[1..2] of Byte;

procedure Bump(var x: Byte);
begin
  Inc(x, 10);
end;

begin
  b := 255; Inc(b); WriteLn(b);
  b := 0; Dec(b); WriteLn(b);
  b := 250; Inc(b, 10); WriteLn(b);
  b := 250; b := b + 10; WriteLn(b);
  sh := 127; Inc(sh); WriteLn(sh);
  w := 0; Dec(w, 2); WriteLn(w);
  i := MaxInt; Inc(i); WriteLn(i);
  i := -MaxInt - 1; Dec(i); WriteLn(i);
  l := 2147483647; Inc(l, 2); WriteLn(l);
  i32 := High(Int32); Inc(i32); WriteLn(i32, ' ', Low(Int32), ' ', SizeOf(Int32));
  card := 0; Dec(card); WriteLn(card);
  n := 9223372036854775807; Inc(n); WriteLn(n);
  c := 'a'; Inc(c, 2); WriteLn(c);
  d := Mon; Inc(d); WriteLn(Ord(d));
  s := 'hello world';
  for k := 1 to Length(s) do
    if s[k] in ['a'..'z'] then
      Dec(s[k], 32);
  WriteLn(s);
  Inc(s[1]);
  WriteLn(s);
  rec.Hits := 250;
  Inc(rec.Hits, 7);
  bytes[2] := 255;
  Inc(bytes[2]);
  WriteLn(rec.Hits, ' ', bytes[2]);
  b := 250;
  Bump(b);
  WriteLn(b);
  WriteLn(Integer(True), ' ', Integer(False), ' ', Byte(True), ' ', LongInt(True), ' ', Ord(True));
  WriteLn(Integer(True) + Integer(True), ' ', Byte(300), ' ', ShortInt(200), ' ', Integer('A'));
end.

// expect: 0
// expect: 255
// expect: 4
// expect: 4
// expect: -128
// expect: 65534
// expect: -2147483648
// expect: 2147483647
// expect: -2147483647
// expect: -2147483648 -2147483648 4
// expect: 4294967295
// expect: -9223372036854775808
// expect: c
// expect: 1
// expect: HELLO WORLD
// expect: IELLO WORLD
// expect: 1 0
// expect: 4
// expect: 1 0 1 1 1
// expect: 2 44 -56 65
