program str_val;
// Str lays a value out as Write does; Val reads a number and reports where it stops.
type
  TColor = (Red, Green, Blue);
var
  s: string;
  i, code: Integer;
  b: Byte;
  w: Word;
  n: Int64;
  d: Double;
  c: Currency;
  v: Variant;

procedure TryInt(const t: string);
begin
  Val(t, i, code);
  WriteLn('[', t, '] ', i, ' ', code);
end;

procedure TryReal(const t: string);
begin
  Val(t, d, code);
  WriteLn('[', t, '] ', d:0:3, ' ', code);
end;

begin
  Str(42, s); WriteLn('[', s, ']');
  Str(42:6, s); WriteLn('[', s, ']');
  Str(-7:2, s); WriteLn('[', s, ']');
  Str(3.14159:8:2, s); WriteLn('[', s, ']');
  Str(-2.5:0:0, s); WriteLn('[', s, ']');
  d := 1.5; Str(d, s); WriteLn('[', s, ']');
  Str(True, s); WriteLn('[', s, ']');
  Str(Blue, s); WriteLn('[', s, ']');
  c := 1.2345; Str(c:0:2, s); WriteLn('[', s, ']');
  Str(c, s); WriteLn('[', s, ']');
  n := 123; Str(n:5, s); WriteLn('[', s, ']');

  TryInt('123');
  TryInt('  42');
  TryInt('42 ');
  TryInt('12a');
  TryInt('');
  TryInt(' ');
  TryInt('-');
  TryInt('-7');
  TryInt('+5');
  TryInt('$FF');
  TryInt('0x1F');
  TryInt('%101');
  TryInt('&17');
  TryInt('1.5');
  TryInt('99999999999');
  Val('300', b, code); WriteLn(b, ' ', code);
  Val('70000', w, code); WriteLn(w, ' ', code);
  Val('-9223372036854775808', n, code); WriteLn(n, ' ', code);
  Val('9223372036854775808', n, code); WriteLn(n, ' ', code);

  TryReal('3.25');
  TryReal('1e3');
  TryReal('-2.5E-1');
  TryReal('5.');
  TryReal('.5');
  TryReal('3,25');
  TryReal('x');
  TryReal(' 2.5 ');
  TryReal('1e');
  Val('12.3456', c, code); WriteLn(c:0:4, ' ', code);
  Val('0.1', c, code); WriteLn(c:0:4, ' ', code);
end.

// expect: [42]
// expect: [    42]
// expect: [-7]
// expect: [    3.14]
// expect: [-3]
// expect: [ 1.5000000000000000E+000]
// expect: [TRUE]
// expect: [Blue]
// expect: [1.23]
// expect: [ 1.234500000000000000E+00]
// expect: [  123]
// expect: [123] 123 0
// expect: [  42] 42 0
// expect: [42 ] 0 3
// expect: [12a] 0 3
// expect: [] 0 1
// expect: [ ] 0 2
// expect: [-] 0 2
// expect: [-7] -7 0
// expect: [+5] 5 0
// expect: [$FF] 255 0
// expect: [0x1F] 31 0
// expect: [%101] 5 0
// expect: [&17] 15 0
// expect: [1.5] 0 2
// expect: [99999999999] 1215752191 0
// expect: 44 0
// expect: 4464 0
// expect: -9223372036854775808 0
// expect: 0 19
// expect: [3.25] 3.250 0
// expect: [1e3] 1000.000 0
// expect: [-2.5E-1] -0.250 0
// expect: [5.] 5.000 0
// expect: [.5] 0.500 0
// expect: [3,25] 0.000 2
// expect: [x] 0.000 1
// expect: [ 2.5 ] 0.000 5
// expect: [1e] 0.000 3
// expect: 12.3456 0
// expect: 0.1000 0
