
SELECT EmailAsuntoFactura AS EmailAsunto, EmailCuerpoFactura AS EmailCuerpo FROM CONFIGURACION