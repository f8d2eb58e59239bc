program literals_comments;
{$APPTYPE CONSOLE}
const
  Mask = $FF; { a brace comment }
  Big = 1000000000000;
  Half = 0.5;
(* an old-style
   comment *)
var x: Int64;
begin
  // a line comment
  x := Big * 3;
  WriteLn(Mask, ' ', $10, ' ', x, ' ', Half:0:1);
  WriteLn(1E3:0:0, ' ', 2.5E-1:0:3);
end.

// expect: 255 16 3000000000000 0.5
// expect: 1000 0.250
