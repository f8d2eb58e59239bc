{ f.fs - the document script.

  The program calls these functions while a quote, an invoice or a scheduled
  invoice is being written:
    DataChange('DataSet=<name>, Field=<column>')  a column of the header
        (ClientDataSetMaster) or of a line (ClientDataSetDetalles) changed; after a
        line is posted or deleted it comes with Field=Cantidad and the lines at rest;
    SeleccionarTercero('ID_CLIENTES' or 'ID_PROVEEDORES'), SeleccionarProducto('')
        the search buttons of the party and of a line's product code.
  ClientDataSetDetallesLectura reads the stored lines without moving the line being
  edited; ClientDataSetPlazos holds the instalments of a sales invoice.

  This script keeps every line's Importe and the header's VAT groups and totals,
  fills the party and the product data, and writes the instalments from the payment
  method's due days. Amounts are rounded to the cent with qRound.

  Change it freely: the program uses the f.fs of the data folder and never replaces
  it once it is there. }

const
  TooManyRates = 'Un documento admite como máximo tres tipos de IVA.';

function Editing(DS: TDataSet): Boolean;
begin
  Result := (DS.State = dsEdit) or (DS.State = dsInsert);
end;

{ A number column, with an empty value read as 0. }
function Num(DS: TDataSet; FieldName: string): Double;
var F: TField;
begin
  F := DS.FieldByName(FieldName);
  if F.IsNull then Result := 0 else Result := F.AsFloat;
end;

{ An amount in whole cents (amounts are stored rounded to the cent). }
function Cents(Amount: Double): Int64;
begin
  Result := Round(qRound(Amount, 2) * 100);
end;

procedure SetMoney(DS: TDataSet; FieldName: string; AmountInCents: Int64);
begin
  DS.FieldByName(FieldName).AsFloat := AmountInCents / 100;
end;

{ Importe = Cantidad x Precio less the line discount. }
procedure CalculateLine;
var L: TDataSet;
begin
  L := ClientDataSetDetalles;
  L.FieldByName('Importe').AsFloat :=
    qRound(Num(L, 'Cantidad') * Num(L, 'Precio') * (100 - Num(L, 'Descuento')) / 100, 2);
end;

{ The equivalence surcharge that goes with a VAT rate of the configuration. }
function RERate(Rate: Double): Double;
var C: TDataSet;
begin
  C := QueryConfiguracion;
  if Rate = Num(C, 'IVAGeneral') then Result := Num(C, 'REGeneral')
  else if Rate = Num(C, 'IVAReducido') then Result := Num(C, 'REReducido')
  else if Rate = Num(C, 'IVASuperReducido') then Result := Num(C, 'RESuperReducido')
  else Result := 0;
end;

{ A line of text only (no VAT rate, no amount) is in no VAT group. }
function TextLine(DS: TDataSet): Boolean;
begin
  Result := DS.FieldByName('IVA').IsNull and (Num(DS, 'Importe') = 0);
end;

{ A line being edited may not bring a fourth VAT rate: its Post is refused. }
procedure CheckLineRate;
var
  L, Stored: TDataSet;
  Rates: array[1..4] of Double;
  N, I: Integer;
  Own: Int64;
  Rate: Double;
  Known: Boolean;
begin
  L := ClientDataSetDetalles;
  Stored := ClientDataSetDetallesLectura;
  N := 0;
  if not ClientDataSetMaster.FieldByName('SinIVA').AsBoolean then
  begin
    Own := 0;
    if L.State = dsEdit then Own := L.GetBookmark;
    Stored.First;
    while (N < 4) and not Stored.Eof do
    begin
      if (Stored.GetBookmark <> Own) and not TextLine(Stored) then
      begin
        Rate := Num(Stored, 'IVA');
        Known := False;
        for I := 1 to N do
          if Rates[I] = Rate then Known := True;
        if not Known then
        begin
          N := N + 1;
          Rates[N] := Rate;
        end;
      end;
      Stored.Next;
    end;
    Rate := Num(L, 'IVA');
    Known := TextLine(L);
    for I := 1 to N do
      if Rates[I] = Rate then Known := True;
    if not Known then N := N + 1;
  end;
  if N > 3 then
    qRefusePost(L, TooManyRates)
  else
    qRefusePost(L, '');
end;

{ The VAT groups (highest rate first), the discount, RE, IRPF and TOTAL of the
  header, from the stored lines. }
procedure CalculateTotals;
var
  M, L: TDataSet;
  Rates: array[1..3] of Double;
  Sums: array[1..3] of Int64;
  N, I, G: Integer;
  Rate, Discount, RE: Double;
  LineCents, Base, VAT, Surcharge, AllLines, AllBases, AllVAT, AllRE, IRPF: Int64;
  NoVAT: Boolean;
begin
  M := ClientDataSetMaster;
  L := ClientDataSetDetallesLectura;
  NoVAT := M.FieldByName('SinIVA').AsBoolean;
  N := 0;
  AllLines := 0;
  L.First;
  while not L.Eof do
  begin
    if not TextLine(L) then
    begin
      LineCents := Cents(Num(L, 'Importe'));
      if NoVAT then Rate := 0 else Rate := Num(L, 'IVA');
      G := 0;
      for I := 1 to N do
        if Rates[I] = Rate then G := I;
      if G = 0 then
      begin
        if N = 3 then
        begin
          { The stored totals would be wrong: the document cannot be saved so. }
          qRefusePost(M, TooManyRates);
          Exit;
        end;
        N := N + 1;
        G := N;
        Rates[G] := Rate;
        Sums[G] := 0;
      end;
      Sums[G] := Sums[G] + LineCents;
      AllLines := AllLines + LineCents;
    end;
    L.Next;
  end;
  qRefusePost(M, '');

  { Highest rate first. }
  for I := 1 to N - 1 do
    for G := I + 1 to N do
      if Rates[G] > Rates[I] then
      begin
        Rate := Rates[I]; Rates[I] := Rates[G]; Rates[G] := Rate;
        LineCents := Sums[I]; Sums[I] := Sums[G]; Sums[G] := LineCents;
      end;

  if not Editing(M) then M.Edit;
  Discount := Num(M, 'Descuento');
  AllBases := 0; AllVAT := 0; AllRE := 0;
  for G := 1 to 3 do
  begin
    Base := 0; VAT := 0; Surcharge := 0; Rate := 0; RE := 0;
    if G <= N then
    begin
      Rate := Rates[G];
      Base := Cents(Sums[G] * (100 - Discount) / 10000);
      VAT := Cents(Base * Rate / 10000);
      if M.FieldByName('ConRE').AsBoolean and not NoVAT then
      begin
        RE := RERate(Rate);
        Surcharge := Cents(Base * RE / 10000);
      end;
    end;
    SetMoney(M, 'BaseImponible' + IntToStr(G), Base);
    M.FieldByName('IVA' + IntToStr(G)).AsFloat := Rate;
    M.FieldByName('RE' + IntToStr(G)).AsFloat := RE;
    SetMoney(M, 'TotalIVA' + IntToStr(G), VAT);
    SetMoney(M, 'TotalRE' + IntToStr(G), Surcharge);
    AllBases := AllBases + Base;
    AllVAT := AllVAT + VAT;
    AllRE := AllRE + Surcharge;
  end;
  IRPF := 0;
  if M.FieldByName('ConIRPF').AsBoolean then
    IRPF := Cents(AllBases * Num(M, 'IRPF') / 10000);
  SetMoney(M, 'TotalDescuento', AllLines - AllBases);
  SetMoney(M, 'TotalIRPF', IRPF);
  SetMoney(M, 'TOTAL', AllBases + AllVAT + AllRE - IRPF);
end;

{ Name, address, tax number, payment method and account of the chosen party. }
procedure FillParty(FieldName: string);
var M: TDataSet; Q: TADOQuery;
begin
  M := ClientDataSetMaster;
  Q := TADOQuery.Create(nil);
  try
    if FieldName = 'ID_PROVEEDORES' then
      Q.SQL.Text := 'SELECT * FROM PROVEEDORES WHERE ID_PROVEEDORES = :ID'
    else
      Q.SQL.Text := 'SELECT * FROM CLIENTES WHERE ID_CLIENTES = :ID';
    Q.Parameters.ParamByName('ID').Value := M.FieldByName(FieldName).AsString;
    Q.Open;
    if not Q.IsEmpty then
    begin
      M.FieldByName('Nombre').AsString := Q.FieldByName('Nombre').AsString;
      M.FieldByName('Direccion').AsString := Q.FieldByName('Direccion').AsString;
      M.FieldByName('CodigoPostal').AsString := Q.FieldByName('CodigoPostal').AsString;
      M.FieldByName('Ciudad').AsString := Q.FieldByName('Ciudad').AsString;
      M.FieldByName('Provincia').AsString := Q.FieldByName('Provincia').AsString;
      M.FieldByName('NIF').AsString := Q.FieldByName('NIF').AsString;
      M.FieldByName('ID_FORMAS_PAGO').Value := Q.FieldByName('ID_FORMAS_PAGO').Value;
      M.FieldByName('NumeroCuenta').AsString := UpperCase(Q.FieldByName('NumeroCuenta').AsString);
      M.FieldByName('BIC').AsString := Q.FieldByName('BIC').AsString;
    end;
  finally
    Q.Free;
  end;
end;

{ Description, price and VAT rate of the product whose code was entered. }
procedure FillProduct;
var L: TDataSet; Q: TADOQuery;
begin
  L := ClientDataSetDetalles;
  Q := TADOQuery.Create(nil);
  try
    Q.SQL.Text := 'SELECT * FROM PRODUCTOS WHERE ID_PRODUCTOS = :ID';
    Q.Parameters.ParamByName('ID').Value := L.FieldByName('ID_PRODUCTOS').AsString;
    Q.Open;
    if not Q.IsEmpty then
    begin
      if QueryConfiguracion.FieldByName('UsarRTF').AsBoolean then
      begin
        L.FieldByName('DescripcionRTF').AsString := Q.FieldByName('Descripcion').AsString;
        L.FieldByName('Descripcion').AsString := Q.FieldByName('Nombre').AsString;
      end
      else if Q.FieldByName('Descripcion').AsString <> '' then
        L.FieldByName('Descripcion').AsString := Q.FieldByName('Descripcion').AsString
      else
        L.FieldByName('Descripcion').AsString := Q.FieldByName('Nombre').AsString;
      L.FieldByName('Precio').Value := Q.FieldByName('Precio').Value;
      L.FieldByName('IVA').Value := Q.FieldByName('IVA').Value;
      { The editor starts a new line after a known product code. }
      Query.Tag := 1;
    end;
  finally
    Q.Free;
  end;
end;

{ The instalments of a sales invoice: one per due day of the payment method
  ("30,60,90"), dated that many days after the invoice; TOTAL shared out to the
  cent, the remainder on the last one. No payment method, no instalments. }
procedure WriteInstalments;
var
  M, P: TDataSet;
  Q: TADOQuery;
  DueDays, Item: string;
  Days: array[1..24] of Integer;
  N, I, Comma: Integer;
  Total, Share: Int64;
begin
  M := ClientDataSetMaster;
  P := ClientDataSetPlazos;
  if not P.Active then Exit;
  while not P.IsEmpty do P.Delete;
  if M.FieldByName('ID_FORMAS_PAGO').AsString = '' then Exit;
  Q := TADOQuery.Create(nil);
  try
    Q.SQL.Text := 'SELECT Vencimientos FROM FORMAS_PAGO WHERE ID_FORMAS_PAGO = :ID';
    Q.Parameters.ParamByName('ID').Value := M.FieldByName('ID_FORMAS_PAGO').AsString;
    Q.Open;
    if Q.IsEmpty then Exit;
    DueDays := Trim(Q.FieldByName('Vencimientos').AsString);
  finally
    Q.Free;
  end;
  N := 0;
  while (DueDays <> '') and (N < 24) do
  begin
    Comma := Pos(',', DueDays);
    if Comma = 0 then Comma := Length(DueDays) + 1;
    Item := Trim(Copy(DueDays, 1, Comma - 1));
    DueDays := Trim(Copy(DueDays, Comma + 1, Length(DueDays)));
    if Item <> '' then
    begin
      N := N + 1;
      Days[N] := StrToIntDef(Item, 0);
    end;
  end;
  if N = 0 then
  begin
    N := 1;
    Days[1] := 0;
  end;
  Total := Cents(Num(M, 'TOTAL'));
  Share := Total div N;
  for I := 1 to N do
  begin
    P.Append;
    if not M.FieldByName('Fecha').IsNull then
      P.FieldByName('Fecha').AsDateTime := M.FieldByName('Fecha').AsDateTime + Days[I];
    if I < N then
      SetMoney(P, 'Importe', Share)
    else
      SetMoney(P, 'Importe', Total - Share * (N - 1));
    P.FieldByName('Concepto').AsString := 'Plazo ' + IntToStr(I) + '/' + IntToStr(N);
    P.Post;
  end;
end;

function DataChange(s: string): string;
var DataSetName, FieldName: string; P: Integer;
begin
  Result := '';
  s := Trim(s);
  P := Pos(', Field=', s);
  DataSetName := Copy(s, 9, P - 9);
  FieldName := Copy(s, P + 8, Length(s));

  if DataSetName = 'ClientDataSetDetalles' then
  begin
    if not Editing(ClientDataSetDetalles) then
      CalculateTotals { a line was posted or deleted }
    else if FieldName = 'ID_PRODUCTOS' then
      FillProduct
    else if FieldName = 'IVA' then
      CheckLineRate
    else if (FieldName = 'Cantidad') or (FieldName = 'Precio') or (FieldName = 'Descuento') then
      CalculateLine;
  end
  else if DataSetName = 'ClientDataSetMaster' then
  begin
    if (FieldName = 'ID_CLIENTES') or (FieldName = 'ID_PROVEEDORES') then
      FillParty(FieldName)
    else if (FieldName = 'Descuento') or (FieldName = 'SinIVA') or (FieldName = 'ConRE')
         or (FieldName = 'ConIRPF') or (FieldName = 'IRPF') then
      CalculateTotals
    else if (FieldName = 'ID_FORMAS_PAGO') or (FieldName = 'Fecha') or (FieldName = 'TOTAL') then
      WriteInstalments;
  end;
end;

function SeleccionarTercero(s: string): string;
var Key: string;
begin
  Key := qPickRecord(Copy(s, 4, Length(s)));
  if Key <> '' then
  begin
    if not Editing(ClientDataSetMaster) then ClientDataSetMaster.Edit;
    ClientDataSetMaster.FieldByName(s).AsString := Key;
  end;
  Result := Key;
end;

function SeleccionarProducto(s: string): string;
var Key: string;
begin
  Key := qPickRecord('PRODUCTOS');
  if Key <> '' then
  begin
    if not Editing(ClientDataSetDetalles) then ClientDataSetDetalles.Edit;
    ClientDataSetDetalles.FieldByName('ID_PRODUCTOS').AsString := Key;
  end;
  Result := Key;
end;
