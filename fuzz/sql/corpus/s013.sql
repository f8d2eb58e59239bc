
SELECT *, Nombre + ' (' + ID_CLIENTES + IIF(NombreComercial <>'', ' '+ NombreComercial, '') + ')' As NombreCompleto FROM CLIENTES ORDER BY Nombre