begin
  try
    raise Exception.CreateFmt('Factura %s sin cliente', ['24F00001']);
  finally
    WriteLn('cleanup');
  end;
end.
// expect: cleanup
// expect error: 3:5: Factura 24F00001 sin cliente
