-- Every statement the program runs, as it builds them, over the fixture company.
-- An entry: comment lines naming the area that runs it, optional checks
-- (rows: count; first: Column=value of the first row; columns: exact names;
-- params: NAME=value; ...), then the statement ending with ";". Entries run in order.

-- Start-up: the configuration record kept open for the whole run
-- rows: 1
-- first: Nombre=Mi Empresa
SELECT * FROM configuracion;

-- Mail address book of the data module
-- rows: 4
-- columns: N, E
SELECT Nombre AS N, Email AS E FROM CLIENTES UNION ALL SELECT Nombre AS N, Email AS E FROM PROVEEDORES;

-- Lines of a document, read by key
-- params: ID_T=16F00001
-- rows: 2
-- first: Posicion=1
SELECT * FROM INGRESOS_DATOS WHERE ID_INGRESOS = :ID_T ORDER BY Posicion;

-- Empty editable result with the table's structure
-- rows: 0
-- columns: ID_INGRESOS, Fecha, ID_CLIENTES, Nombre, NIF, Pais, ID_FORMAS_PAGO, ID_PRESUPUESTOS, Rectificativa, Pagado, TOTAL, Observaciones
SELECT * FROM INGRESOS WHERE ID_INGRESOS = NULL;

-- Agenda partner list: customers and suppliers with their link key
-- rows: 4
-- first: Clave=C000001
SELECT 'C' + ID_CLIENTES AS Clave, Nombre FROM CLIENTES UNION ALL SELECT 'P' + ID_PROVEEDORES AS Clave, Nombre FROM PROVEEDORES;

-- Automatic invoices: templates due
-- rows: 2
-- first: ID_INGRESOS_PROGRAMADOS=A002
SELECT * FROM INGRESOS_PROGRAMADOS WHERE Fecha <= #2016-03-07# ORDER BY Fecha, DiaEmision, ID_INGRESOS_PROGRAMADOS;

-- Next key of a table: longest key
-- first: L=6
SELECT MAX(LEN(ID_CLIENTES)) As L FROM CLIENTES ;

-- Next key of a table: greatest among the longest
-- first: Numero=000002
SELECT MAX(ID_CLIENTES) AS Numero FROM CLIENTES WHERE LEN(ID_CLIENTES)=6  ;

-- Next invoice number of series F: longest key of the year and series
-- first: L=8
SELECT MAX(LEN(ID_INGRESOS)) As L FROM INGRESOS  WHERE ID_INGRESOS LIKE '16F%';

-- Next invoice number of series F: greatest key
-- first: Numero=16F00002
SELECT MAX(ID_INGRESOS) AS Numero FROM INGRESOS WHERE LEN(ID_INGRESOS)=8  AND ID_INGRESOS LIKE '16F%' ;

-- Next invoice number: a series without invoices
-- rows: 1
-- first: L=
SELECT MAX(LEN(ID_INGRESOS)) As L FROM INGRESOS  WHERE ID_INGRESOS LIKE '17F%';

-- Current user of a script: user joined with the rights of his group
-- params: N=ventas; C=clave
-- rows: 1
-- columns: ID_USUARIOS, NIF, Clave, USUARIOS.ID_GRUPOS, GRUPOS_DATOS.ID_GRUPOS, Objeto, SinSolapar
-- first: USUARIOS.ID_GRUPOS=02
SELECT * FROM USUARIOS INNER JOIN GRUPOS_DATOS ON GRUPOS_DATOS.ID_GRUPOS = USUARIOS.ID_GRUPOS WHERE NIF = :N AND Clave = :C;

-- Shared customer lookup with the full name
-- rows: 3
-- first: NombreCompleto=Ana Pérez (000001)
SELECT *, Nombre + ' (' + ID_CLIENTES + IIF(NombreComercial <>'', ' '+ NombreComercial, '') + ')' As NombreCompleto FROM CLIENTES ORDER BY Nombre;

-- Shared supplier lookup with the full name
-- first: NombreCompleto=L'Ametlla Papel (001)
SELECT *, Nombre + ' (' + ID_PROVEEDORES + IIF(NombreComercial <>'', ' '+ NombreComercial, '') + ')' As NombreCompleto FROM PROVEEDORES ORDER BY Nombre;

-- Shared lookups of the data module
-- rows: 2
SELECT * FROM PRODUCTOS;

-- Shared lookups of the data module
SELECT * FROM FORMAS_PAGO;

-- Shared lookups of the data module: agents by name
-- first: Nombre=Bruno
SELECT * FROM COMERCIALES ORDER BY Nombre;

-- Shared lookups of the data module
SELECT * FROM FAMILIAS;

-- Shared lookups of the data module: countries by name
-- first: ID_PAISES=ES
SELECT * FROM PAISES ORDER BY Nombre;

-- Provinces of the focused country
-- params: ID_PAISES=ES
-- rows: 2
-- first: Nombre=Barcelona
SELECT * FROM PROVINCIAS WHERE ID_PAISES = :ID_PAISES ORDER BY Nombre;

-- Shared lookups of the data module
SELECT * FROM BANCOS;

-- Agenda: shared calendar query
-- rows: 2
SELECT * FROM CALENDARIO;

-- Translation table
-- columns: Native, Español, English
SELECT * FROM Idioma;

-- Records for scripts and reports
-- rows: 3
SELECT * FROM INGRESOS;

-- Schema upgrade: pending steps
-- rows: 1
-- first: ID_VERSION=4
SELECT * FROM Version WHERE ID_VERSION > 3 ORDER BY ID_VERSION ;

-- Schema upgrade: a step's statement with a colon inside a text
UPDATE configuracion SET DBVersion = 4;

-- Ribbon buttons of the user commands
-- rows: 2
SELECT * FROM COMANDOS;

-- User command by name
-- rows: 1
SELECT * FROM COMANDOS WHERE Nombre = 'Tareas';

-- Scheduled user commands
-- rows: 1
-- first: Nombre=Copia
SELECT * FROM COMANDOS WHERE Cron > 0;

-- User command: its table is created with the key only
CREATE TABLE [MISCOSAS] ([ID_MISCOSAS] VARCHAR(32), PRIMARY KEY ([ID_MISCOSAS]));

-- User command: the key is declared in the field catalogue
INSERT INTO CAMPOS (Tabla, Campo, Tipo, Etiqueta) VALUES ('MISCOSAS','ID_MISCOSAS','Texto', 'Id.');

-- User command: list of a user table
-- rows: 0
-- columns: ID_MISCOSAS
SELECT * FROM MISCOSAS;

-- Settings: custom fields of every type
ALTER TABLE [MISCOSAS] ADD COLUMN [Texto] VARCHAR(255) ;

-- Settings: custom fields of every type
ALTER TABLE [MISCOSAS] ADD COLUMN [Numero] FLOAT ;

-- Settings: custom fields of every type
ALTER TABLE [MISCOSAS] ADD COLUMN [Fecha] DATETIME ;

-- Settings: custom fields of every type
ALTER TABLE [MISCOSAS] ADD COLUMN [Marca] BIT ;

-- Settings: custom fields of every type
ALTER TABLE [MISCOSAS] ADD COLUMN [Nota] MEMO ;

-- Records in a user table keep their text keys and notes as typed
INSERT INTO MISCOSAS (ID_MISCOSAS, Texto, Nota) VALUES ('000001', '0001', '0002');

-- A new Yes/No column is false, never Null
-- rows: 1
-- first: Marca=0
-- first: Texto=0001
-- first: Nota=0002
SELECT * FROM MISCOSAS WHERE Marca = false AND Fecha IS NULL;

-- Settings: a custom field removed
ALTER TABLE [MISCOSAS] DROP COLUMN [Numero] ;

-- Field catalogue of a table
-- rows: 1
SELECT * FROM CAMPOS WHERE Tabla = 'CLIENTES' ;

-- Field catalogue: does the table have catalogue rows
-- rows: 2
SELECT * FROM CAMPOS WHERE Tabla LIKE 'CLIENTES%';

-- Record list: does the focused record still exist
-- rows: 1
SELECT ID_CLIENTES FROM CLIENTES WHERE ID_CLIENTES = '000001';

-- Record list: own records of a user
-- rows: 1
SELECT * FROM CLIENTES WHERE IdUsuario = 'U2' ;

-- Record editor: empty record to insert into
-- rows: 0
SELECT * FROM CLIENTES WHERE ID_CLIENTES = NULL ;

-- Advanced search: text, number and date columns
-- rows: 2
SELECT * FROM CLIENTES WHERE  Nombre LIKE '%ar%'  OR  STR(Saldo) LIKE '%20.5%' ;

-- Advanced search: a date in a date column
-- rows: 1
-- first: ID_INGRESOS=16F00001
SELECT * FROM INGRESOS WHERE  Format(Fecha, 'DD/MM/YYYY') like '%07/03/2016%' ;

-- Advanced search: yes/no in an integer column
-- rows: 1
SELECT * FROM CLIENTES WHERE Activo = 1 ;

-- Advanced search: letter case and accents are ignored
-- rows: 1
SELECT * FROM CLIENTES WHERE  Nombre LIKE '%ÁNGELES%' ;

-- Document list: header of a document for printing, with customer and payment method
-- rows: 1
-- first: Numero=16F00001
-- first: Tipo=Copia
-- first: Pais=España
-- first: FORMAS_PAGO.Nombre=Contado
SELECT *, ID_INGRESOS AS Numero, 'Copia' AS Tipo, CLIENTES.Pais AS Pais  FROM ((INGRESOS  LEFT JOIN CLIENTES ON CLIENTES.ID_CLIENTES = INGRESOS.ID_CLIENTES)  LEFT JOIN FORMAS_PAGO ON FORMAS_PAGO.ID_FORMAS_PAGO = INGRESOS.ID_FORMAS_PAGO)  WHERE ID_INGRESOS='16F00001';

-- Document list: lines of a document for printing
-- rows: 2
SELECT * FROM INGRESOS_DATOS WHERE ID_INGRESOS='16F00001' ORDER BY Posicion;

-- Document list: sending a document, with the customer's mail
-- rows: 1
-- first: Email=ana@example.com
SELECT * FROM INGRESOS INNER JOIN CLIENTES ON INGRESOS.ID_CLIENTES = CLIENTES.ID_CLIENTES WHERE ID_INGRESOS='16F00001';

-- Document list: details pane
-- params: ID_INGRESOS=16F00002
-- rows: 1
SELECT * FROM INGRESOS_DATOS WHERE ID_INGRESOS = :ID_INGRESOS ORDER BY Posicion;

-- Document list: search inside the lines
-- rows: 2
SELECT * FROM INGRESOS WHERE  ID_INGRESOS IN (SELECT ID_INGRESOS FROM INGRESOS_DATOS WHERE ID_PRODUCTOS LIKE '%tue%' OR  Lote LIKE '%tue%' OR Descripcion LIKE '%tue%') ;

-- Corrective invoice: the picked invoice and its lines
-- rows: 1
SELECT * FROM INGRESOS WHERE ID_INGRESOS = '16F00001';

-- Corrective invoice: the picked invoice's lines
-- rows: 2
SELECT * FROM INGRESOS_DATOS WHERE ID_INGRESOS = '16F00001';

-- Invoice from a quote: already invoiced?
-- rows: 1
SELECT * FROM INGRESOS WHERE ID_PRESUPUESTOS = 'P0001';

-- Invoice from a quote: the quote
-- rows: 1
-- first: Traspasado=0
SELECT * FROM PRESUPUESTOS WHERE ID_PRESUPUESTOS = 'P0001';

-- Invoice from a quote: the quote's lines
-- rows: 2
-- first: Descripcion=A
SELECT * FROM PRESUPUESTOS_DATOS WHERE ID_PRESUPUESTOS = 'P0001' ORDER BY Posicion;

-- Invoice from a quote: empty lines to insert into
-- rows: 0
SELECT * FROM INGRESOS_DATOS WHERE ID_INGRESOS = NULL;

-- Invoice from a quote: the quote is marked as invoiced
UPDATE PRESUPUESTOS SET Traspasado=1 WHERE ID_PRESUPUESTOS='P0001';

-- Invoice from a quote: marked quotes, with Access's true
-- rows: 1
SELECT * FROM PRESUPUESTOS WHERE Traspasado = true;

-- Automatic invoices: empty header to insert into
-- rows: 0
SELECT * FROM INGRESOS WHERE ID_INGRESOS = NULL;

-- Automatic invoices: lines of a template
-- rows: 1
SELECT * FROM INGRESOS_PROGRAMADOS_DATOS WHERE ID_INGRESOS_PROGRAMADOS = 'A001' ;

-- VAT tools: new general rate
UPDATE PRODUCTOS SET IVA=21 WHERE IVA=18 ;

-- VAT tools: sale prices recomputed
UPDATE PRODUCTOS SET TOTAL=Precio * ((100 - IIF(Descuento IS NULL, 0, Descuento) ) / 100 ) * (IVA/100 + 1);

-- VAT tools: the recomputed prices
-- rows: 2
-- first: TOTAL=12.1
SELECT ID_PRODUCTOS, TOTAL FROM PRODUCTOS ORDER BY ID_PRODUCTOS;

-- Price tools: prices raised by a percentage
UPDATE PRODUCTOS SET  Precio= Precio+(Precio*(10)/100) , TOTAL=( Precio+(Precio*(10)/100) ) * ((100 - IIF(Descuento IS NULL, 0, Descuento) ) / 100 ) * (IVA/100 + 1) ;

-- Price tools: the raised prices
-- first: Precio=11
-- first: TOTAL=13.31
SELECT Precio, TOTAL FROM PRODUCTOS WHERE ID_PRODUCTOS = 'TORNILLO';

-- Receipts window: receipt dataset of one invoice
-- rows: 1
-- first: Numero=16F00001
-- first: INGRESOS.Nombre=Ana Pérez
SELECT *, INGRESOS.ID_INGRESOS AS Numero, '' AS Tipo  FROM (INGRESOS  LEFT JOIN CLIENTES ON CLIENTES.ID_CLIENTES = INGRESOS.ID_CLIENTES)  WHERE ID_INGRESOS =  '16F00001' ;

-- Receipts window: invoices that are not corrective
-- rows: 2
SELECT Rectificativa as Imprimir, * FROM INGRESOS WHERE Rectificativa = false ;

-- Batch printing: filters of the list
-- rows: 1
SELECT * FROM INGRESOS WHERE 1=1  AND Nombre LIKE '%pér%'  AND Fecha >= #2016-01-01#  AND Fecha <= #2016-12-31#  AND ID_INGRESOS >= '16F00001'  AND ID_INGRESOS <= '16F99999' ;

-- Batch mailing: pending invoices with their customers
-- rows: 2
-- first: ID_INGRESOS=16F00002
SELECT * FROM INGRESOS INNER JOIN CLIENTES ON INGRESOS.ID_CLIENTES = CLIENTES.ID_CLIENTES WHERE 1=1  AND Fecha >= #2016-01-01#  AND INGRESOS.Nombre LIKE '%s%'  AND Pagado = false  ORDER BY ID_INGRESOS;

-- Batch mailing: paid invoices
-- rows: 1
SELECT * FROM INGRESOS INNER JOIN CLIENTES ON INGRESOS.ID_CLIENTES = CLIENTES.ID_CLIENTES WHERE 1=1  AND Pagado = true  ORDER BY ID_INGRESOS;

-- Batch mailing: subject and body of invoices
-- columns: EmailAsunto, EmailCuerpo
-- first: EmailAsunto=Factura [ID_INGRESOS]
SELECT EmailAsuntoFactura AS EmailAsunto, EmailCuerpoFactura AS EmailCuerpo FROM CONFIGURACION;

-- Batch mailing: subject and body of quotes
SELECT EmailAsuntoPresupuesto AS EmailAsunto, EmailCuerpoPresupuesto AS EmailCuerpo FROM CONFIGURACION;

-- Agenda: recipient of a reminder
-- rows: 1
SELECT * FROM CLIENTES WHERE ID_CLIENTES = '000001';

-- Agenda: recipient of a reminder
SELECT * FROM PROVEEDORES WHERE ID_PROVEEDORES = '001';

-- Agenda: recipient of a reminder
SELECT * FROM COMERCIALES WHERE ID_COMERCIALES = '01';

-- Document types: non-final types with their Spanish texts
-- rows: 1
-- first: Nombre=Presupuesto
SELECT * FROM DOCUMENTOS_TIPOS INNER JOIN DOCUMENTOS_TIPOS_IDIOMAS ON DOCUMENTOS_TIPOS_IDIOMAS.ID_DOCUMENTOS_TIPOS = DOCUMENTOS_TIPOS.ID_DOCUMENTOS_TIPOS WHERE DocumentoFinal = false AND ID_IDIOMAS = 'ES';

-- Scripts: Access functions on text, numbers and dates
-- rows: 3
-- first: U=ANA PÉREZ
-- first: M=na 
-- first: F=07/03/2016
-- first: FS=1.234,56
-- first: S= 1234.56
-- first: CS=1234,56
-- first: DA=2016-04-07 00:00:00
-- first: INull=0
SELECT UCase(Nombre) AS U, LCase(Nombre) AS Lo, Mid(Nombre,2,3) AS M, Left(Nombre,2) AS Le, Right(Nombre,2) AS R, Trim('  x ') AS T, Nz(NombreComercial,'-') AS NzC, Len(Nombre) AS N, InStr(Nombre,'P') AS I, InStr(3, Nombre, 'a') AS I3, Year(FechaAlta) AS Y, Month(FechaAlta) AS Mo, Day(FechaAlta) AS D, Format(FechaAlta,'DD/MM/YYYY') AS F, Format(FechaAlta, 'dddd d \de mmmm, hh:nn') AS FL, Format(Saldo, '#,##0.00') AS FS, STR(Saldo) AS S, Val('12abc') AS V, CStr(Saldo) AS CS, CInt(2.5) AS CI, Int(-1.5) AS IT, Abs(Saldo) AS A, Round(Saldo, 1) AS Ro, IsNull(NombreComercial) AS INull, DateAdd('m', 1, FechaAlta) AS DA, DateDiff('d', FechaAlta, #2016-12-31#) AS DD, DatePart('ww', FechaAlta) AS DP, Space(2) & 'x' AS Sp, Replace(Nombre, 'a', 'o') AS Rp, Nombre & Saldo AS Amp, CDate('24/12/2015') AS CDt, CDbl('2.5') * 2 AS CD, Weekday(FechaAlta) AS W FROM CLIENTES ORDER BY ID_CLIENTES;

-- Scripts: the clock
-- first: N=3
SELECT COUNT(*) AS N FROM CLIENTES WHERE FechaAlta < Now() AND FechaAlta <= Date() AND Time() >= #00:00:00#;

-- Scripts: totals per customer
-- rows: 2
-- first: N=1
-- first: T=121
SELECT ID_CLIENTES, COUNT(*) AS N, SUM(TOTAL) AS T, AVG(TOTAL) AS M FROM INGRESOS GROUP BY ID_CLIENTES HAVING COUNT(*) >= 1 ORDER BY ID_CLIENTES;

-- Scripts: first customers by name
-- rows: 2
-- first: Nombre=Ana Pérez
SELECT TOP 2 Nombre FROM CLIENTES ORDER BY Nombre;

-- Scripts: a supplier made from a customer
INSERT INTO PROVEEDORES (ID_PROVEEDORES, Nombre) SELECT 'X' + ID_CLIENTES, Nombre FROM CLIENTES WHERE ID_CLIENTES = '000001';

-- Scripts: a quote with a single quote in its text
INSERT INTO CLIENTES (ID_CLIENTES, Nombre, FechaAlta) VALUES ('000009', 'L''Ametlla de Mar', Now());

-- Scripts: the quote came back intact
-- rows: 1
-- first: Nombre=L'Ametlla de Mar
SELECT Nombre FROM CLIENTES WHERE ID_CLIENTES='000009';

-- Scripts: divisions are never integer divisions
-- first: H=0.5
-- first: Q=3
-- first: R=1
SELECT Posicion / 2 AS H, 7 \ 2 AS Q, 7 Mod 2 AS R FROM INGRESOS_DATOS WHERE ID_INGRESOS = '16F00002';

-- Scripts: date arithmetic
-- first: D=2016-03-17 00:00:00
-- first: Dias=10
SELECT Fecha + 10 AS D, (Fecha + 10) - Fecha AS Dias FROM INGRESOS WHERE ID_INGRESOS = '16F00001';

-- Scripts: one table's fields of a join, with the names it shares qualified
-- rows: 3
-- first: INGRESOS.Nombre=Ana Pérez
-- first: Email=ana@example.com
SELECT INGRESOS.*, CLIENTES.Email FROM INGRESOS INNER JOIN CLIENTES ON INGRESOS.ID_CLIENTES = CLIENTES.ID_CLIENTES ORDER BY ID_INGRESOS;

-- Scripts: ranges, exclusions and existence
-- rows: 1
-- first: ID_CLIENTES=000002
SELECT ID_CLIENTES FROM CLIENTES WHERE Saldo BETWEEN -100 AND 100 AND ID_CLIENTES NOT IN ('12') AND EXISTS (SELECT * FROM INGRESOS WHERE INGRESOS.ID_CLIENTES = CLIENTES.ID_CLIENTES);

-- Scripts: conditions inside the values
-- first: Estado=pagada
-- first: Signo=positivo
SELECT IIF(Pagado, 'pagada', IIF(Rectificativa = true, 'rectificativa', 'pendiente')) AS Estado, Switch(TOTAL > 0, 'positivo', TOTAL < 0, 'negativo') AS Signo FROM INGRESOS ORDER BY ID_INGRESOS;

-- Scripts: a table made from a query
SELECT ID_CLIENTES, Nombre INTO COPIA_CLIENTES FROM CLIENTES WHERE Activo = true;

-- Scripts: the table made from a query
-- rows: 1
-- columns: ID_CLIENTES, Nombre
SELECT * FROM COPIA_CLIENTES;

-- Scripts: the table made from a query, dropped
DROP TABLE COPIA_CLIENTES;

-- Scripts: ordered by a computed name
-- rows: 4
-- first: NombreCompleto=Ana Pérez (000001)
SELECT Nombre + ' (' + ID_CLIENTES + ')' AS NombreCompleto FROM CLIENTES ORDER BY NombreCompleto;

-- Lines deleted
DELETE * FROM INGRESOS_DATOS WHERE ID_INGRESOS = '16F00002';

-- Lines deleted: none left
-- first: N=0
SELECT COUNT(*) AS N FROM INGRESOS_DATOS WHERE ID_INGRESOS = '16F00002';

-- Settings: the user table dropped
DROP TABLE MISCOSAS;
