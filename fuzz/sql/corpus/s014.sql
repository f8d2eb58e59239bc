
SELECT *, Nombre + ' (' + ID_PROVEEDORES + IIF(NombreComercial <>'', ' '+ NombreComercial, '') + ')' As NombreCompleto FROM PROVEEDORES ORDER BY Nombre