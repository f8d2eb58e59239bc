// A procedure named alone as a statement is called; named as a value it is the
// procedure itself.
var n: Integer;

procedure Tick;
begin
  n := n + 1;
  WriteLn('tick ', n);
end;

procedure Twice;
begin
  Tick;
  Tick();
end;

begin
  n := 0;
  Tick;
  Twice;
  if n = 3 then Tick else Twice;
  WriteLn(n);
end.
// expect: tick 1
// expect: tick 2
// expect: tick 3
// expect: tick 4
// expect: 4
