// Script procedures as record set events: OnNewRecord fills defaults, BeforePost
// validates (its exception cancels the post and reaches the script), AfterScroll
// follows the cursor, and nil removes a handler.
var scrolls: Integer;

procedure NuevoCliente(DataSet: TDataSet);
begin
  DataSet.FieldByName('Nombre').AsString := 'Sin nombre';
end;

procedure Validar(DataSet: TDataSet);
begin
  if DataSet.FieldByName('ID_CLIENTES').AsString = '' then
    raise Exception.Create('Falta el código');
end;

procedure Movido;
begin
  scrolls := scrolls + 1;
end;

begin
  scrolls := 0;
  with ClientDataSetClientes do
  begin
    OnNewRecord := NuevoCliente;
    BeforePost := Validar;
    AfterScroll := Movido;
    Append;
    WriteLn(FieldByName('Nombre').AsString, ' ', Modified);
    try
      Post;
    except
      on E: Exception do WriteLn(E.ClassName, ': ', E.Message, ' ', State = dsInsert);
    end;
    FieldByName('ID_CLIENTES').AsString := '500';
    Post;
    WriteLn(State = dsBrowse, ' ', RecordCount);
    First;
    Next;
    WriteLn(scrolls > 0);
    AfterScroll := nil;
    scrolls := 0;
    Last;
    WriteLn(scrolls, ' ', Assigned(BeforePost));
  end;
end.
// expect: Sin nombre FALSE
// expect: Exception: Falta el código TRUE
// expect: TRUE 13
// expect: TRUE
// expect: 0 TRUE
