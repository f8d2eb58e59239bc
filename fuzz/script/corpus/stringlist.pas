program stringlist_demo;
uses Classes, SysUtils;
var sl: TStringList; i: Integer;
begin
  sl := TStringList.Create;
  try
    sl.Add('pear');
    sl.Add('apple');
    sl.Add('fig');
    WriteLn(sl.Count, ' ', sl[1], ' ', sl.IndexOf('FIG'));
    sl.Sort;
    for i := 0 to sl.Count - 1 do Write(sl[i], ' ');
    WriteLn;
    WriteLn(sl.CommaText);
    sl.Values['k'] := 'v';
    WriteLn(sl.Values['k'], ' ', sl.Names[3]);
    sl.Delete(0);
    WriteLn(sl.Strings[0]);
    sl.Clear;
    sl.CommaText := 'a,"b c",d';
    WriteLn(sl.Count, ' ', sl[1]);
  finally
    sl.Free;
  end;
end.

// expect: 3 apple 2
// expect: apple fig pear 
// expect: apple,fig,pear
// expect: v k
// expect: fig
// expect: 3 b c
