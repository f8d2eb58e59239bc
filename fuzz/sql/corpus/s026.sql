
UPDATE configuracion SET DBVersion = 4