program exceptions;
uses SysUtils;
var n, z: Integer;
procedure Check(v: Integer);
begin
  if v < 0 then raise Exception.Create('negative: ' + IntToStr(v));
end;
begin
  try
    Check(5);
    Check(-3);
    WriteLn('not reached');
  except
    on E: Exception do WriteLn('caught ', E.Message);
  end;
  z := 0;
  try
    n := 10 div z;
    WriteLn(n);
  except
    on E: EDivByZero do WriteLn('div: ', E.Message);
  end;
  try
    try
      raise Exception.Create('inner');
    finally
      WriteLn('finally runs');
    end;
  except
    on E: Exception do WriteLn('outer got ', E.Message);
  end;
  try
    try
      StrToInt('abc');
    except
      on E: EConvertError do begin WriteLn('convert'); raise; end;
    end;
  except
    WriteLn('re-raised');
  end;
end.

// expect: caught negative: -3
// expect: div: Division by zero
// expect: finally runs
// expect: outer got inner
// expect: convert
// expect: re-raised
