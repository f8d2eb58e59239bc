var d: TDateTime; y, m, dd: Word;
begin
  d := EncodeDate(2024, 3, 5);
  WriteLn(DateToStr(d), ' ', DayOfWeek(d));
  WriteLn(FormatDateTime('dddd, d "de" mmmm "de" yyyy', d));
  WriteLn(DateToStr(IncMonth(EncodeDate(2024, 1, 31))), ' ', DateToStr(IncMonth(d, -3)));
  DecodeDate(StrToDate('31/12/2023'), y, m, dd);
  WriteLn(y, '-', m, '-', dd);
  WriteLn(FormatDateTime('dd/mm/yy hh:nn', d + EncodeTime(9, 5, 0, 0)));
  WriteLn(DaysBetween(EncodeDate(2024, 12, 25), d), ' ', IsLeapYear(2024));
end.
// expect: 05/03/2024 3
// expect: martes, 5 de marzo de 2024
// expect: 29/02/2024 05/12/2023
// expect: 2023-12-31
// expect: 05/03/24 09:05
// expect: 295 TRUE
