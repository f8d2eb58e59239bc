program run_error;
// RunError ends the program with that code: no handler catches it and no finally
// block runs.
procedure Fail;
begin
  try
    WriteLn('failing');
    RunError(201);
  finally
    WriteLn('finally does not run');
  end;
end;

begin
  try
    Fail;
  except
    WriteLn('not caught');
  end;
  WriteLn('after');
end.

// expect: failing
// expect error: 8:5: Runtime error 201
// expect exit: 201
