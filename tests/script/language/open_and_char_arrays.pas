program open_and_char_arrays;
uses SysUtils;
// Open array parameters see any array from index 0; arrays of Char hold texts.
type
  TIntArray = array of Integer;
var
  one: array[1..4] of Integer;
  five: array[5..7] of Integer;
  dyn: TIntArray;
  word5: array[0..4] of Char;
  pad: array[1..8] of Char;
  t: string;
  i: Integer;

function Sum(const a: array of Integer): Integer;
var
  k: Integer;
begin
  Result := 0;
  for k := Low(a) to High(a) do
    Result := Result + a[k];
end;

function Bounds(a: array of Integer): string;
begin
  Result := IntToStr(Low(a)) + '..' + IntToStr(High(a)) + ' of ' + IntToStr(Length(a)) + ' first ' + IntToStr(a[0]);
end;

procedure Double(var a: array of Integer);
var
  k: Integer;
begin
  for k := 0 to High(a) do
    a[k] := a[k] * 2;
end;

begin
  for i := 1 to 4 do
    one[i] := i * 10;
  five[5] := 1; five[6] := 2; five[7] := 3;
  WriteLn(Sum(one), ' ', Bounds(one));
  WriteLn(Sum(five), ' ', Bounds(five));
  WriteLn(Sum([4, 5, 6]), ' ', Bounds([9]));
  SetLength(dyn, 2);
  dyn[0] := 8; dyn[1] := 9;
  WriteLn(Bounds(dyn));
  Double(one);
  Double(five);
  WriteLn(one[1], ' ', one[4], ' ', five[5], ' ', five[7], ' ', Low(one), ' ', High(five));

  word5 := 'world';
  WriteLn(word5, ' ', word5[0], word5[4], ' ', Length(word5));
  t := Copy(word5, 2, 3);
  WriteLn(t, ' ', Length(t));
  word5[1] := 'a';
  t := word5;
  WriteLn(t, ' ', Pos('r', word5), ' ', word5 = 'warld', ' ', UpperCase(word5));
  pad := 'ab';
  WriteLn(Length(pad), ' ', Ord(pad[3]), ' ', Length(Copy(pad, 1, 5)));

  WriteLn(Concat('solo'), ' ', Concat('a', 'b', 'c', 'd', 'e', 'f'), ' ', Concat(t, '!'));
end.

// expect: 100 0..3 of 4 first 10
// expect: 6 0..2 of 3 first 1
// expect: 15 0..0 of 1 first 9
// expect: 0..1 of 2 first 8
// expect: 20 80 2 6 1 7
// expect: world wd 5
// expect: orl 3
// expect: warld 3 TRUE WARLD
// expect: 8 0 5
// expect: solo abcdef warld!
