program halt_exit;
// Halt ends the program at once with its exit code: no handler catches it and no
// finally block runs.
procedure Finish(code: Integer);
begin
  try
    WriteLn('finishing');
    Halt(code);
    WriteLn('not reached');
  finally
    WriteLn('finally does not run');
  end;
end;

begin
  try
    Finish(3);
  except
    WriteLn('not caught');
  end;
  WriteLn('after');
end.

// expect: finishing
// expect exit: 3
