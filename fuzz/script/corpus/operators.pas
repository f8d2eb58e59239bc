program operators;
var a, b: Integer; t: Boolean;
function Side(v: Boolean): Boolean;
begin
  WriteLn('side');
  Result := v;
end;
begin
  a := 17; b := 5;
  WriteLn(a div b, ' ', a mod b, ' ', -a div b, ' ', -a mod b);
  WriteLn(a shl 2, ' ', a shr 1, ' ', a xor b, ' ', a and b, ' ', a or b, ' ', not 0);
  WriteLn(2 + 3 * 4, ' ', (2 + 3) * 4, ' ', 10 - 4 - 3, ' ', -2 * 3);
  t := (a > b) and (b > 0);
  WriteLn(t, ' ', not t, ' ', t xor True);
  if False and Side(True) then WriteLn('no');
  if True or Side(False) then WriteLn('short');
  WriteLn(7 / 2:0:2, ' ', a = 17, ' ', a <> b, ' ', 'abc' < 'abd');
end.

// expect: 3 2 -3 -2
// expect: 68 8 20 1 21 -1
// expect: 14 20 3 -6
// expect: TRUE FALSE FALSE
// expect: short
// expect: 3.50 TRUE TRUE TRUE
