var i: Integer; total: Double;
begin
  total := 0;
  DataSet.First;
  while not DataSet.Eof do
  begin
    DataSet.Edit;
    DataSet.FieldByName('Importe').AsFloat := DataSet.FieldByName('Cantidad').AsFloat * DataSet.FieldByName('Precio').AsFloat;
    total := total + DataSet.FieldByName('Importe').AsFloat;
    DataSet.Next;
  end;
  WriteLn(total:0:2);
end.
