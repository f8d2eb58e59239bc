
SELECT * FROM configuracion