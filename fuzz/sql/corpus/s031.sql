
INSERT INTO CAMPOS (Tabla, Campo, Tipo, Etiqueta) VALUES ('MISCOSAS','ID_MISCOSAS','Texto', 'Id.')