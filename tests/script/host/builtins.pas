begin
  WriteLn(qReplace('a-b-c', '-', ''), ' ', qReplace('AaA', 'a', 'x'));
  WriteLn(qRemoveSpanishChars('Año'), ' ', qSEPAIBAN('2100-0418-45-0200051332', 'ES'));
  WriteLn(qMsg('Hecho', -1, 0));
  WriteLn(qMsg('¿Seguro?', 0, 0));
  WriteLn(qFileExists('/nonexistent/file'));
end.
// expect: abc AxA
// expect: Ano ES9121000418450200051332
// expect: Hecho
// expect: 0
// expect: ¿Seguro?
// expect: 7
// expect: FALSE
