/*
 * Builds the fixture for the batch-window tests. It first makes sure a widget application exists.
 * It then checks the demo company, installs the shipped Spanish report models and makes them the
 * defaults. Next it points the company's configuration at the local plain SMTP server and opens
 * the configuration query. Customers and invoices are added afterwards with direct inserts through
 * the company's exec.
 */
#include "batch_test_company.h"

#include "reports/report_files.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace velmora::test {

namespace {
void widgetApp()
{
    // QApplication keeps the argc and argv it is given for its whole life, so both are static. The
    // application is created only when none exists, so every later fixture reuses the first one.
    static int argc = 1;
    static char name[] = "batch_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}
} // namespace

BatchCompany::BatchCompany()
{
    widgetApp();
    EXPECT_TRUE(company.ok);
    EXPECT_TRUE(server.started()) << server.startError().toStdString();
    EXPECT_TRUE(reports::installShippedModels(company.dir.path(), QStringLiteral("Español"), true).ok());
    reports::SetDefaultsReports(company.dir.path(),
                                reports::resolvePath(company.dir.path(), QStringLiteral("Informes/Modelos/Español/default")));
    // The port comes from the server's plain listener and is bound as :p. The empty TLS, user and
    // password fields match a server that takes no login.
    const mail::SmtpSettings s = server.settings(SmtpServer::Kind::Plain);
    company.exec(QStringLiteral("UPDATE configuracion SET SMTPNativo = false, SMTPServidor = '127.0.0.1', SMTPPuerto = :p, "
                                "SMTPTLS = '', SMTPUsuario = '', SMTPPassword = '', SMTPEmail = 'facturas@velmora.test', "
                                "SMTPNombre = 'Velmora', EmailAsuntoFactura = 'Factura [ID_INGRESOS]', "
                                "EmailCuerpoFactura = 'Estimado [Nombre]:'"),
                 {{QStringLiteral("p"), s.port}});
    // Opened after the UPDATE, so the configuration the data module reads already holds the local
    // server's address and port.
    EXPECT_TRUE(dm.QueryConfiguracion().open(company.db()).ok());
}

void BatchCompany::addCustomer(const QString& id, const QString& email)
{
    company.exec(QStringLiteral("INSERT INTO CLIENTES (ID_CLIENTES, Nombre, Email) VALUES (:id, :n, :e)"),
                 {{QStringLiteral("id"), id}, {QStringLiteral("n"), QStringLiteral("Cliente ") + id}, {QStringLiteral("e"), email}});
}

QStringList BatchCompany::addInvoices(int count, const QStringList& customers)
{
    QStringList keys;
    for (int i = 0; i < count; ++i) {
        // Five digits, zero padded: i = 0 gives 30FB00001 and i = 11 gives 30FB00012.
        const QString key = QStringLiteral("30FB%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        company.exec(QStringLiteral("INSERT INTO INGRESOS (ID_INGRESOS, Fecha, ID_CLIENTES, Nombre, NIF, Pagado, "
                                    "Rectificativa, TOTAL) VALUES (:k, :f, :c, :n, '12345678Z', false, false, 121)"),
                     {{QStringLiteral("k"), key},
                      {QStringLiteral("f"), QDateTime(QDate(2030, 1, 1).addDays(i), QTime(10, 30))},
                      {QStringLiteral("c"), customers[i % customers.size()]},
                      {QStringLiteral("n"), QStringLiteral("Cliente de la factura %1").arg(i + 1)}});
        keys << key;
    }
    return keys;
}

} // namespace velmora::test
