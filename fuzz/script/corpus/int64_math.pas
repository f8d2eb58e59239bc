program int64_math;
var a, b: Int64; i: Integer;
begin
  a := 1;
  for i := 1 to 20 do a := a * i;
  WriteLn(a);
  b := High(Int64);
  WriteLn(b, ' ', Low(Integer), ' ', High(Integer));
  WriteLn(a div 1000000007, ' ', a mod 1000000007);
end.

// expect: 2432902008176640000
// expect: 9223372036854775807 -2147483648 2147483647
// expect: 2432901991 146326063
