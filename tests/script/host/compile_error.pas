begin
  WriteLn('x');
  Foo(1);
end.
// expect error: 3:3: Undeclared identifier: 'Foo'
