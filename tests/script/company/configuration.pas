// QueryConfiguracion reads the configuration record; Edit and Post write it to the
// table, where a plain query sees it.
begin
  WriteLn(QueryConfiguracion.RecordCount, ' ', QueryConfiguracion.State = dsBrowse);
  WriteLn(QueryConfiguracion.FieldByName('EtiquetaIVA').AsString);
  QueryConfiguracion.Edit;
  QueryConfiguracion.FieldByName('EmailAsuntoFactura').AsString := 'Factura [ID_INGRESOS] de [Nombre]';
  QueryConfiguracion.Post;
  Query.SQL.Text := 'SELECT EmailAsuntoFactura FROM configuracion';
  Query.Open;
  WriteLn(Query.Fields[0].AsString);
  WriteLn(QueryConfiguracion.FieldByName('EmailAsuntoFactura').AsString);
  try
    QueryConfiguracion.Append;
  except
    on E: Exception do WriteLn(E.Message);
  end;
  try
    QueryConfiguracion.Delete;
  except
    on E: Exception do WriteLn(E.Message);
  end;
  WriteLn(QueryConfiguracion.RecordCount);
end.
// expect: 1 TRUE
// expect: IVA
// expect: Factura [ID_INGRESOS] de [Nombre]
// expect: Factura [ID_INGRESOS] de [Nombre]
// expect: La configuración tiene un único registro.
// expect: La configuración tiene un único registro.
// expect: 1
