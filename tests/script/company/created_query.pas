// A query the script creates on the company's connection, with parameters by
// name, ExecSQL for statements without rows, and Free.
var q: TADOQuery; n: Integer;
begin
  q := TADOQuery.Create(nil);
  try
    q.SQL.Text := 'INSERT INTO FORMAS_PAGO (ID_FORMAS_PAGO, Nombre) VALUES (:ID, :N)';
    WriteLn(q.Parameters.Count, ' ', q.Parameters[1].Name);
    q.ParamByName('ID').AsString := '77';
    q.Parameters.ParamByName('n').Value := 'Pagaré d''Ávila';
    n := q.ExecSQL;
    WriteLn(n);
    q.SQL.Clear;
    q.SQL.Add('SELECT * FROM FORMAS_PAGO WHERE ID_FORMAS_PAGO = :ID');
    q.Parameters.ParamByName('ID').Value := '77';
    q.Active := True;
    WriteLn(q.RecordCount, ' ', q.FieldByName('Nombre').AsString);
    try
      q.ParamByName('Otro').Value := 1;
    except
      on E: Exception do WriteLn(E.Message);
    end;
  finally
    q.Free;
  end;
  try
    WriteLn(q.RecordCount);
  except
    on E: Exception do WriteLn(E.ClassName);
  end;
end.
// expect: 2 N
// expect: 1
// expect: 1 Pagaré d'Ávila
// expect: No se encuentra el parámetro 'Otro'.
// expect: EAccessViolation
