// A customer changed through the window's client dataset and written back with
// ApplyUpdates; an invoice changed through the batch query and UpdateBatch. Both
// are read again from the database.
var nombre: string;
begin
  with ClientDataSetClientes do
  begin
    First;
    nombre := FieldByName('Nombre').AsString;
    Edit;
    WriteLn(State = dsEdit, ' ', Modified);
    FieldByName('Nombre').AsString := nombre + ' (revisado)';
    WriteLn(Modified);
    Post;
    WriteLn(State = dsBrowse, ' ', ChangeCount);
    Append;
    WriteLn(State = dsInsert);
    FieldByName('ID_CLIENTES').AsString := '999';
    FieldByName('Nombre').AsString := 'Cliente de script';
    Post;
    WriteLn(ChangeCount, ' ', ApplyUpdates(0), ' ', ChangeCount);
  end;
  QR2.SQL.Text := 'SELECT Nombre FROM CLIENTES WHERE ID_CLIENTES IN (''001'', ''999'') ORDER BY ID_CLIENTES';
  QR2.Open;
  while not QR2.Eof do
  begin
    WriteLn(QR2.Fields[0].AsString);
    QR2.Next;
  end;

  ADOQueryFromMaster.Open;
  ADOQueryFromMaster.First;
  ADOQueryFromMaster.Edit;
  ADOQueryFromMaster.FieldByName('Observaciones').AsString := 'Revisada por script';
  ADOQueryFromMaster.Post;
  ADOQueryFromMaster.UpdateBatch;
  QR2.Close;
  QR2.SQL.Text := 'SELECT COUNT(*) AS N FROM INGRESOS WHERE Observaciones = :O';
  QR2.Parameters.ParamByName('O').AsString := 'Revisada por script';
  QR2.Open;
  WriteLn(QR2.FieldByName('N').AsInteger);

  // Cancel drops the edit; Delete removes the record.
  ClientDataSetClientes.Last;
  ClientDataSetClientes.Edit;
  ClientDataSetClientes.FieldByName('Nombre').AsString := 'no';
  ClientDataSetClientes.Cancel;
  WriteLn(ClientDataSetClientes.FieldByName('Nombre').AsString);
  ClientDataSetClientes.Delete;
  ClientDataSetClientes.ApplyUpdates(0);
  QR2.Close;
  QR2.SQL.Text := 'SELECT COUNT(*) AS N FROM CLIENTES WHERE ID_CLIENTES = ''999''';
  QR2.Open;
  WriteLn(QR2.FieldByName('N').AsInteger);
end.
// expect: TRUE FALSE
// expect: TRUE
// expect: TRUE 1
// expect: TRUE
// expect: 2 0 0
// expect: Talleres Mecánicos Arganda, S.L. (revisado)
// expect: Cliente de script
// expect: 1
// expect: Cliente de script
// expect: 0
