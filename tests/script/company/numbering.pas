// Keys and series numbers from the company's tables.
begin
  WriteLn(qGetNextDataBaseId('CLIENTES', 'ID_CLIENTES', ''));
  WriteLn(qGetNextDataBaseId('INGRESOS', 'ID_INGRESOS', '26FA%'));
  WriteLn(qGetNextDataBaseId('INGRESOS', 'ID_INGRESOS', 'ZZ%') = '');
  qGetNextDataBaseId('NO_EXISTE', 'ID', '');
end.
// expect: 013
// expect: 26FA00017
// expect: TRUE
// expect error: 6:3: La tabla NO_EXISTE no existe.
