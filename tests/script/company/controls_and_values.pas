// Field values by type, null handling, DisableControls/EnableControls.
var f: TField;
begin
  QR3.SQL.Text := 'SELECT * FROM configuracion';
  QR3.Open;
  f := QR3.FieldByName('DecimalesMoneda');
  WriteLn(f.AsInteger, ' ', f.AsFloat:0:1, ' ', f.AsString, ' ', f.IsNull);
  QR3.DisableControls;
  try
    ClientDataSetClientes.First;
    ClientDataSetClientes.Edit;
    ClientDataSetClientes.FieldByName('Email').Clear;
    WriteLn(ClientDataSetClientes.FieldByName('Email').IsNull, ' ', VarIsNull(ClientDataSetClientes.FieldByName('Email').Value));
    ClientDataSetClientes.FieldByName('Email').Value := 'a@b.es';
    WriteLn(ClientDataSetClientes.FieldByName('Email').DisplayText);
    ClientDataSetClientes.Cancel;
  finally
    QR3.EnableControls;
  end;
  QR4.SQL.Text := 'SELECT Fecha, TOTAL FROM INGRESOS ORDER BY ID_INGRESOS';
  QR4.Open;
  WriteLn(FormatDateTime('yyyy-mm-dd', QR4.FieldByName('Fecha').AsDateTime), ' ', QR4.FieldByName('TOTAL').AsFloat > 0);
end.
// expect: 2 2.0 2 FALSE
// expect: TRUE TRUE
// expect: a@b.es
// expect: 2025-01-10 TRUE
