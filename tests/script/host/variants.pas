var v, w: Variant;
begin
  v := Null;
  WriteLn(VarIsNull(v), ' [', VarToStr(v), '] ', VarIsNull(v + 1));
  WriteLn(VarIsEmpty(w), ' ', w + 1);
  v := '10';
  WriteLn(v + 5, ' ', v + 'x');
  v := 2.5;
  w := 2;
  WriteLn(v * w:0:1, ' ', VarToStr(v));
  v := True;
  WriteLn(VarToStr(v), ' ', Integer(v));
end.
// expect: TRUE [] TRUE
// expect: TRUE 1
// expect: 15 10x
// expect: 5.0 2,5
// expect: True -1
