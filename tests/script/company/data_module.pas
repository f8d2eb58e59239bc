// The data module's fields and its queries as components.
begin
  WriteLn(DataModuleMain.sSoftware, ' ', DataModuleMain.sLang);
  WriteLn(qFileExists(DataModuleMain.sPath + '/DB.mdb'));
  DataModuleMain.vScriptResult := 42;
  WriteLn(DataModuleMain.vScriptResult);
  WriteLn(qFindComponent(DataModuleMain, 'QR8').Name, ' ', qFindComponent(DataModuleMain, 'NoSuchQuery') = nil);
  WriteLn(QueryPaises.Locate('ID_PAISES', 'ES', []), ' ', QueryProvincias.RecordCount > 0);
  WriteLn(QueryClientes.ClassName, ' ', QueryClientes is TDataSet, ' ', ClientDataSetClientes is TCustomClientDataSet);
  WriteLn(qLocalize('Atención', 'English'));
end.
// expect: Velmora Español
// expect: TRUE
// expect: 42
// expect: QR8 TRUE
// expect: TRUE TRUE
// expect: TADOQuery TRUE TRUE
// expect: Warning
