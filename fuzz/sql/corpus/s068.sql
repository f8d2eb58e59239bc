
UPDATE PRODUCTOS SET  Precio= Precio+(Precio*(10)/100) , TOTAL=( Precio+(Precio*(10)/100) ) * ((100 - IIF(Descuento IS NULL, 0, Descuento) ) / 100 ) * (IVA/100 + 1) 