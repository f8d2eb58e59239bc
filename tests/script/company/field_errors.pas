// A missing field and conversions that cannot be made are errors with the record
// set's message; a script can catch them, or they stop it at their line.
begin
  QueryClientes.First;
  try
    WriteLn(QueryClientes.FieldByName('NoExiste').AsString);
  except
    on E: EDatabaseError do WriteLn(E.ClassName, ': ', E.Message);
  end;
  WriteLn(QueryClientes.FindField('NoExiste') = nil);
  try
    WriteLn(QueryClientes.FieldByName('Nombre').AsInteger);
  except
    on E: EConvertError do WriteLn(E.ClassName, ': ', E.Message);
  end;
  try
    QueryClientes.FieldByName('Nombre').AsString := 'x';
  except
    on E: Exception do WriteLn(E.Message);
  end;
  QueryClientes.Fields[99].AsString;
end.
// expect: EDatabaseError: QueryClientes: no se encuentra el campo 'NoExiste'.
// expect: TRUE
// expect: EConvertError: 'Asesoría Fiscal Guadalquivir, S.L.' no es un valor entero válido.
// expect: El conjunto de datos QueryClientes no está en modo de edición o inserción.
// expect error: 21:3: List index out of bounds (99)
