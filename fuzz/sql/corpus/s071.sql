
SELECT Rectificativa as Imprimir, * FROM INGRESOS WHERE Rectificativa = false 