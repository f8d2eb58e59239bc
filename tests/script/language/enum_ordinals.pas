// Enumerations with explicit ordinals, and enumeration values written by name.
type
  TEstado = (eBorrador, eEmitida = 5, eCobrada, eAnulada = 10);
  TDia = (Lunes, Martes, Miercoles);
var e: TEstado; d: TDia;
begin
  WriteLn(Ord(eBorrador), ' ', Ord(eEmitida), ' ', Ord(eCobrada), ' ', Ord(eAnulada));
  e := eCobrada;
  WriteLn(e, ' ', Ord(Low(TEstado)), ' ', Ord(High(TEstado)));
  e := Succ(eEmitida);
  WriteLn(e = eCobrada);
  for d := Lunes to Miercoles do
    Write(d, ' ');
  WriteLn;
end.
// expect: 0 5 6 10
// expect: eCobrada 0 10
// expect: TRUE
// expect: Lunes Martes Miercoles 
