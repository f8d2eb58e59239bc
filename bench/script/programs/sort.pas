var a: array of Integer; i, j, t, n, seed: Integer;
begin
  n := 3000;
  SetLength(a, n);
  seed := 12345;
  for i := 0 to n - 1 do
  begin
    seed := (seed * 1103515245 + 12345) mod 2147483648;
    a[i] := seed mod 100000;
  end;
  for i := 1 to n - 1 do
  begin
    t := a[i];
    j := i - 1;
    while (j >= 0) and (a[j] > t) do
    begin
      a[j + 1] := a[j];
      j := j - 1;
    end;
    a[j + 1] := t;
  end;
  WriteLn(a[0], ' ', a[n - 1]);
end.
