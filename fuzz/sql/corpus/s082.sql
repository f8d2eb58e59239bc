
SELECT COUNT(*) AS N FROM CLIENTES WHERE FechaAlta < Now() AND FechaAlta <= Date() AND Time() >= #00:00:00#