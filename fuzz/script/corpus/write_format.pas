program write_format;
var d: Double; i: Integer;
begin
  d := 3.14159;
  i := 42;
  WriteLn('[', i:5, '][', 'ab':4, '][', d:8:3, '][', d:0:1, ']');
  WriteLn(True, ' ', False);
  Write('no newline');
  WriteLn;
end.

// expect: [   42][  ab][   3.142][3.1]
// expect: TRUE FALSE
// expect: no newline
