
UPDATE PRODUCTOS SET TOTAL=Precio * ((100 - IIF(Descuento IS NULL, 0, Descuento) ) / 100 ) * (IVA/100 + 1)