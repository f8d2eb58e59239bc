// qFillVars over a dataset: every [Field] marker in field order, case-sensitive;
// markers of fields the dataset lacks stay.
begin
  QueryClientes.First;
  WriteLn(qFillVars(QueryClientes, 'Cliente [ID_CLIENTES]: [Nombre] [nombre] [Falta]'));
  WriteLn(qFillVars(QueryClientes, 'sin marcas'));
  WriteLn(qFillVars(nil, '[Nombre]'));
end.
// expect: Cliente 004: Asesoría Fiscal Guadalquivir, S.L. [nombre] [Falta]
// expect: sin marcas
// expect: [Nombre]
