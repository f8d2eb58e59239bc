// A shared query opened with a parameter, walked from first to last.
var n: Integer;
begin
  QR1.Close;
  QR1.SQL.Clear;
  QR1.SQL.Add('SELECT ID_CLIENTES, Nombre FROM CLIENTES');
  QR1.SQL.Add('WHERE ID_CLIENTES <> :ID ORDER BY ID_CLIENTES');
  QR1.Parameters.ParamByName('ID').Value := 'none';
  QR1.Open;
  WriteLn(QR1.Active, ' ', QR1.Bof, ' ', QR1.FieldCount, ' ', QR1.Fields[1].FieldName);
  n := 0;
  while not QR1.Eof do
  begin
    n := n + 1;
    if n <= 2 then
      WriteLn(QR1.FieldByName('ID_CLIENTES').AsString, ' ', QR1.Fields[1].AsString);
    QR1.Next;
  end;
  WriteLn(n = QR1.RecordCount, ' ', QR1.Eof, ' ', QR1.IsEmpty);
  QR1.Last;
  QR1.Prior;
  WriteLn(QR1.RecNo = QR1.RecordCount - 1);
  QR1.First;
  WriteLn(QR1.RecNo, ' ', QR1['Nombre'] = QR1.FieldByName('nombre').Value);
end.
// expect: TRUE TRUE 2 Nombre
// expect: 001 Talleres Mecánicos Arganda, S.L.
// expect: 002 Construcciones Ribera del Ebro, S.L.
// expect: TRUE TRUE FALSE
// expect: TRUE
// expect: 1 TRUE
