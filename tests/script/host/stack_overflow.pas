procedure Down(n: Integer);
begin
  Down(n + 1);
end;
begin
  Down(0);
end.
// expect error: 3:3: Stack overflow: the script calls itself too deeply
