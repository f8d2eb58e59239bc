// XMLData of one client dataset loaded into another: same rows and values; a
// change in the copy shows in its XMLData and not in the original.
var cds: TClientDataSet; xml: string;
begin
  xml := ClientDataSetClientes.XMLData;
  cds := TClientDataSet.Create(nil);
  try
    cds.XMLData := xml;
    WriteLn(cds.RecordCount = ClientDataSetClientes.RecordCount, ' ', cds.FieldCount = ClientDataSetClientes.FieldCount);
    cds.First;
    WriteLn(cds.FieldByName('Nombre').AsString);
    WriteLn(cds.Locate('ID_CLIENTES', '003', []), ' ', cds.FieldByName('ID_CLIENTES').AsString);
    cds.Edit;
    cds.FieldByName('Nombre').AsString := 'Copia';
    cds.Post;
    WriteLn(Pos('Copia', cds.XMLData) > 0, ' ', Pos('Copia', ClientDataSetClientes.XMLData) > 0);
    WriteLn(Pos('Copia', qGetXMLData(ClientDataSetClientes, cds.XMLData)) > 0);
    WriteLn(ClientDataSetClientes.Locate('Nombre', 'copia', [loCaseInsensitive]));
    WriteLn(ClientDataSetClientes.Locate('Nombre', 'cop', [loCaseInsensitive, loPartialKey]));
    WriteLn(ClientDataSetClientes.Locate('Nombre', 'cop', [loCaseInsensitive]));
    cds.XMLData := '<DATAPACKET';
  finally
    cds.Free;
  end;
end.
// expect: TRUE TRUE
// expect: Talleres Mecánicos Arganda, S.L.
// expect: TRUE 003
// expect: TRUE FALSE
// expect: TRUE
// expect: TRUE
// expect: TRUE
// expect: FALSE
// expect error: 21:5: El paquete de datos XML no es válido: Premature end of document.
