
INSERT INTO CLIENTES (ID_CLIENTES, Nombre, FechaAlta) VALUES ('000009', 'L''Ametlla de Mar', Now())