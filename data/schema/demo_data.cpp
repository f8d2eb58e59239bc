/*
 * Fills a newly created company with a fixed set of example data: company settings, product
 * families, products, customers, suppliers and salespeople, then quotes, sales invoices, purchase
 * invoices and a monthly invoice template. Money is kept as integer cents and rates and quantities
 * as basis points or hundredths, rounded half away from zero by divRoundHalfUp, and turned into
 * doubles only when a column is written. A fixed pseudo-random Sequence picks customers, products
 * and quantities, so the same `today` always gives the same documents as long as the order of
 * draws is unchanged. Each document is either written into its header and _DATOS tables by
 * insertDocument or described as a DemoDocument for the caller's writer, and everything runs
 * inside one database transaction.
 */
#include "data/schema/demo_data.h"

#include "data/localization/shown_text.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <map>
#include <tuple>

namespace velmora {

namespace demo {

// Rounds numerator/denominator half away from zero. For example, 5/2 gives 3, −5/2 gives −3, and
// 7/3 gives 2, because (14 + 3) / 6 is 2. A negative denominator moves its sign to the numerator
// first. The denominator must not be zero, and twice the numerator's magnitude must fit in qint64.
qint64 divRoundHalfUp(qint64 numerator, qint64 denominator)
{
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const qint64 magnitude = (numerator < 0 ? -numerator : numerator);
    const qint64 rounded = (2 * magnitude + denominator) / (2 * denominator);
    return numerator < 0 ? -rounded : rounded;
}

// Multiplies the quantity in hundredths by the price in cents and by the share left after the line
// discount, then divides by 100 × 10000. For example, 1.50 hours at 38.00 with 5 % off is 150 ×
// 3800 × 9500 / 1 000 000 = 5415 cents, or 54.15. Only the final division rounds.
qint64 lineAmountCents(qint64 quantityHundredths, qint64 priceCents, qint64 discountBasisPoints)
{
    return divRoundHalfUp(quantityHundredths * priceCents * (10000 - discountBasisPoints), qint64(100) * 10000);
}

// Applies a rate in basis points to an amount in cents. For example, 21 % of 458.33 is 45833 ×
// 2100 / 10000 = 9624.93, rounded to 9625 cents.
qint64 percentOfCents(qint64 baseCents, qint64 rateBasisPoints)
{
    return divRoundHalfUp(baseCents * rateBasisPoints, 10000);
}

} // namespace demo

namespace {

using Columns = QList<QPair<QString, QVariant>>;

// Converts cents to the double stored in money columns, so 45833 becomes 458.33.
double money(qint64 cents)
{
    return double(cents) / 100.0;
}

// Builds INSERT INTO table (a, b) VALUES (:a, :b) and binds each value by its column name through
// db.execute. Table and column names go into the SQL text as they are; here they come only from
// this file's own literals.
Status insertRow(Database& db, const QString& table, const Columns& columns)
{
    QStringList names, params;
    QVariantMap values;
    for (const auto& [name, value] : columns) {
        names << name;
        params << QLatin1Char(':') + name;
        values.insert(name, value);
    }
    auto r = db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, names.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))),
                        values);
    if (!r)
        return r.error();
    return {};
}

// One customer or supplier as literal text, written to CLIENTES or PROVEEDORES and copied into the
// header of each of its documents.
struct Party {
    // Becomes ID_CLIENTES or ID_PROVEEDORES, and the party key of the party's documents.
    const char* key;
    const char* nombre;
    const char* comercial;
    const char* nif;
    const char* direccion;
    const char* cp;
    const char* ciudad;
    const char* provincia;
    const char* telefono;
    const char* email;
    // A FORMAS_PAGO key; codes "04" to "08" are treated as direct debit by accountOf and
    // insertParty.
    const char* formaPago;
    const char* iban;      // empty: the party pays by other means
    bool conRE = false;    // retailer under the equivalence surcharge
    int irpfBasisPoints = 0; // professional who withholds / is withheld income tax
};

// NIFs and IBANs carry correct check characters; bank codes are in the shipped BANCOS.
const Party kCustomers[] = {
    {"001", "Talleres Mecánicos Arganda, S.L.", "Talleres Arganda", "B64330129", "Calle de la Industria, 14",
     "28500", "Arganda del Rey", "Madrid", "918 712 340", "administracion@talleresarganda.example", "05",
     "ES1300491812885192983756"},
    {"002", "Construcciones Ribera del Ebro, S.L.", "", "B35308295", "Avenida de Cataluña, 201", "50014",
     "Zaragoza", "Zaragoza", "976 470 512", "obras@riberadelebro.example", "02", "ES9521001763015866948781"},
    {"003", "Hoteles Costa Blanca, S.A.", "Hotel Miramar", "A76240399", "Avenida del Mediterráneo, 33", "03503",
     "Benidorm", "Alicante/Alacant", "965 850 221", "compras@hotelmiramar.example", "06",
     "ES0501827867601776213899"},
    {"004", "Asesoría Fiscal Guadalquivir, S.L.", "", "B18101113", "Calle Asunción, 52", "41011", "Sevilla",
     "Sevilla", "954 276 118", "info@asesoriaguadalquivir.example", "02", "ES3000814078182599435267"},
    {"005", "Clínica Dental Sonrisas, S.L.", "Sonrisas", "B22152797", "Gran Vía Marqués del Turia, 9", "46005",
     "Valencia", "Valencia/València", "963 741 205", "recepcion@clinicasonrisas.example", "05",
     "ES3901289974154058492450"},
    {"006", "Distribuciones Cantábricas, S.A.", "", "A99906083", "Calle Castilla, 88", "39009", "Santander",
     "Cantabria", "942 330 476", "pedidos@discantabricas.example", "07", "ES8520851976413658625969"},
    {"007", "Librería El Quijote, S.L.", "El Quijote", "B25792409", "Calle Toledo, 21", "13001", "Ciudad Real",
     "Ciudad Real", "926 214 903", "libreria@elquijote.example", "01", "", true},
    {"008", "Bodegas Viña Alta, S.L.", "Viña Alta", "B71352413", "Carretera de Fuenmayor, km 2", "26006",
     "Logroño", "La Rioja", "941 258 640", "oficina@vinaalta.example", "05", "ES8930589133106644219119"},
    {"009", "Marta López Fernández", "", "21535642Y", "Plaza Mayor, 7, 2º B", "37002", "Salamanca", "Salamanca",
     "623 118 450", "marta.lopez@correo.example", "02", "ES3700738424346847951704", false, 1500},
    {"010", "Ferretería Hermanos Pardo, S.L.", "Ferretería Pardo", "B95133583", "Calle Autonomía, 40", "48010",
     "Bilbao", "Bizkaia", "944 212 377", "ferreteria@hermanospardo.example", "04", "ES9720959387422795823848",
     true},
    {"011", "Transportes Galaicos, S.A.", "", "A46020376", "Polígono de Pocomaco, parcela C-4", "15190",
     "A Coruña", "A Coruña", "981 139 802", "flota@transportesgalaicos.example", "03",
     "ES6620809137012959386986"},
    {"012", "Jordi Puig Soler", "Estudi Puig Arquitectura", "68202938A", "Carrer de Mallorca, 310", "08037",
     "Barcelona", "Barcelona", "934 587 120", "estudi@puigarquitectura.example", "02",
     "ES2721008767111279172786", false, 1500},
};

// Index 7 also issues the consultant's fee built in insertDemoData, and it is the only supplier
// with withholding.
const Party kSuppliers[] = {
    {"0001", "Mayorista Informático Ibérico, S.L.", "MII", "B25219114", "Calle de Albasanz, 25", "28037", "Madrid",
     "Madrid", "913 275 600", "ventas@mii.example", "03", "ES7000496627188427910944"},
    {"0002", "Papeleras Reunidas del Centro, S.A.", "", "A81222507", "Polígono Santa María de Benquerencia, 12",
     "45007", "Toledo", "Toledo", "925 230 118", "comercial@papelerascentro.example", "02",
     "ES1301825717241314395342"},
    {"0003", "Editorial Técnica Moderna, S.L.", "", "B19917095", "Carrer d'Aragó, 182", "08011", "Barcelona",
     "Barcelona", "932 154 870", "distribucion@etmoderna.example", "03", "ES2000816604627395047810"},
    {"0004", "Cafés y Alimentación Selecta, S.L.", "Cafés Selecta", "B30770523", "Avenida Juan Carlos I, 61",
     "30009", "Murcia", "Murcia", "968 279 344", "pedidos@cafesselecta.example", "04", "ES0230351642238809768138"},
    {"0005", "Mobiliario de Oficina Castilla, S.A.", "", "A47453287", "Calle Plata, 17", "47012", "Valladolid",
     "Valladolid", "983 214 560", "info@mobiliariocastilla.example", "02", "ES2700196572328281238159"},
    {"0006", "Telecomunicaciones del Norte, S.A.", "TelNorte", "A20378725", "Paseo de Miramón, 170", "20014",
     "Donostia / San Sebastián", "Gipuzkoa", "943 309 100", "empresas@telnorte.example", "04",
     "ES7700492533859352341718"},
    {"0007", "Servicios Logísticos Levante, S.L.", "", "B76551944", "Avenida del Puerto, 280", "46023", "Valencia",
     "Valencia/València", "963 306 215", "trafico@sllevante.example", "02", "ES2501826072108825107365"},
    {"0008", "Javier Ortega Ruiz", "Consultoría Ortega", "66126116N", "Calle Larios, 4, 3º", "29005", "Málaga",
     "Málaga", "652 330 981", "javier@consultoriaortega.example", "02", "ES3921005919607550669089", false, 1500},
};

// A product's price before VAT in cents, its VAT rate in basis points (2100 is 21 %) and its
// FAMILIAS key.
struct Product {
    const char* key;
    const char* nombre;
    qint64 priceCents;
    qint64 vatBasisPoints;
    const char* family;
};

// Documents name products by index into this array, not by key, so index 9 is product 010 and
// index 13 is product 014. Only three VAT rates occur here, which keeps every document within
// insertDocument's limit of three groups.
const Product kProducts[] = {
    {"001", "Ordenador portátil 14\"", 64900, 2100, "01"},
    {"002", "Monitor 24\" Full HD", 13990, 2100, "01"},
    {"003", "Teclado inalámbrico", 2495, 2100, "01"},
    {"004", "Ratón óptico", 1250, 2100, "01"},
    {"005", "Impresora láser", 18900, 2100, "01"},
    {"006", "Tóner negro", 5990, 2100, "02"},
    {"007", "Papel A4, caja de 5 paquetes", 2175, 2100, "02"},
    {"008", "Hora de soporte técnico", 3800, 2100, "03"},
    {"009", "Instalación en oficina", 7500, 2100, "03"},
    {"010", "Mantenimiento mensual", 12000, 2100, "03"},
    {"011", "Libro \"Contabilidad práctica\"", 2404, 400, "04"},
    {"012", "Manual de ofimática", 1827, 400, "04"},
    {"013", "Revista técnica, suscripción anual", 4519, 400, "04"},
    {"014", "Curso de formación, hora", 4500, 2100, "03"},
    {"015", "Agua mineral, pack de 12", 450, 1000, "05"},
    {"016", "Café en grano, 1 kg", 1636, 1000, "05"},
    {"017", "Bandeja de pastas para reuniones", 2273, 1000, "05"},
    {"018", "Silla ergonómica", 22900, 2100, "06"},
    {"019", "Lámpara de escritorio LED", 3490, 2100, "06"},
    {"020", "Licencia antivirus, un año", 2995, 2100, "01"},
};

// FAMILIAS rows as key and name pairs; Product::family refers to these keys.
const char* const kFamilies[][2] = {
    {"01", "Informática"}, {"02", "Consumibles"}, {"03", "Servicios"},
    {"04", "Libros y revistas"}, {"05", "Alimentación"}, {"06", "Mobiliario"},
};

// The equivalence surcharge rate, in basis points, for each VAT rate used by kProducts; any other
// rate gets no surcharge.
qint64 surchargeFor(qint64 vatBasisPoints)
{
    switch (vatBasisPoints) {
    case 2100: return 520;
    case 1000: return 140;
    case 400: return 50;
    default: return 0;
    }
}

// A fixed sequence, so every demo company is the same (and tests can count on it).
class Sequence {
public:
    // Advances a linear congruential state and returns a value from 0 to bound − 1, taken from the
    // state's bits from 16 upward. bound must be positive. Every call changes all later results,
    // so adding, removing or reordering a draw in insertDemoData changes every document drawn
    // after it.
    int next(int bound)
    {
        // The step depends on unsigned wraparound, which is well defined for unsigned types.
        m_state = m_state * 1103515245u + 12345u;
        return int((m_state >> 16) % unsigned(bound));
    }

private:
    unsigned m_state = 20240607u;
};

// One document line: an index into kProducts, the quantity in hundredths (100 is one unit) and the
// line discount in basis points.
struct Line {
    int product = 0;
    qint64 quantityHundredths = 100;
    qint64 discountBasisPoints = 0;
};

// Everything needed to issue one document except its number, which issue assigns after sorting the
// documents by date.
struct DocumentSpec {
    QString table;     // INGRESOS, GASTOS, PRESUPUESTOS, INGRESOS_PROGRAMADOS
    QString partyKeyColumn;
    // Points into kCustomers or kSuppliers, which outlive every spec.
    const Party* party = nullptr;
    QDate date;
    QList<Line> lines;
    qint64 documentDiscountBasisPoints = 0;
    bool paid = false;
    // Columns belonging to one table only, appended as they are after the common header columns.
    Columns extra;
};

// name holds the bank's name when filled by bankOf and the account number when filled by
// accountOf.
struct BankInfo {
    QString name;
    QString bic;
};

// Looks up the bank by the four characters after the country code and check digits, which is the
// bank code in a Spanish IBAN. An IBAN shorter than eight characters, or a code missing from
// BANCOS, gives an empty name and BIC rather than an error; only a failing query is an error. The
// name is cut to 50 characters.
Result<BankInfo> bankOf(Database& db, const QString& iban)
{
    if (iban.size() < 8)
        return BankInfo{};
    auto q = db.select(QStringLiteral("SELECT Nombre, BIC FROM BANCOS WHERE ID_BANCOS = :B"),
                       {{QStringLiteral("B"), iban.mid(4, 4)}});
    if (!q)
        return q.error();
    if (!q->next())
        return BankInfo{};
    return BankInfo{q->value(0).toString().left(50), q->value(1).toString()};
}

// The account a document names: a direct debit charges the customer's account; any
// other way of paying names the company's. Purchases name the supplier's.
Result<BankInfo> accountOf(Database& db, const DocumentSpec& doc, const QString& companyIban, const QString& companyBic)
{
    // Every table except GASTOS counts as a sale. formaPago is compared as a string, which for
    // two-digit codes follows numeric order. Customer 001 pays with code 05 and so names its own
    // IBAN, while customer 002 pays with code 02 and names the company's account.
    const Party& p = *doc.party;
    const bool sales = doc.table != QStringLiteral("GASTOS");
    const bool directDebit = sales && QByteArray(p.formaPago) >= "04" && QByteArray(p.formaPago) <= "08";
    if (directDebit || !sales) {
        auto bank = bankOf(db, QString::fromUtf8(p.iban));
        if (!bank)
            return bank.error();
        return BankInfo{QString::fromUtf8(p.iban), bank->bic};
    }
    return BankInfo{companyIban, companyBic};
}

// Makes the same choices as insertDocument (party, lines, surcharge, withholding and account) but
// computes no amounts. Quantities become units and discounts and withholding become percentages,
// so 150 hundredths becomes 1.5 and 500 basis points becomes 5.0.
Result<DemoDocument> describe(Database& db, const DocumentSpec& doc, const QString& number, const QString& companyIban,
                              const QString& companyBic)
{
    const Party& p = *doc.party;
    const bool sales = doc.table != QStringLiteral("GASTOS");
    DemoDocument d;
    d.table = doc.table;
    d.number = number;
    d.date = doc.date;
    d.partyColumn = doc.partyKeyColumn;
    d.partyKey = QString::fromUtf8(p.key);
    for (const Line& l : doc.lines)
        d.lines << DemoLine{QString::fromUtf8(kProducts[l.product].key), double(l.quantityHundredths) / 100.0,
                            double(l.discountBasisPoints) / 100.0};
    d.discount = double(doc.documentDiscountBasisPoints) / 100.0;
    // The surcharge applies only to sales, even when a supplier's conRE is set.
    d.conRE = sales && p.conRE;
    d.conIRPF = p.irpfBasisPoints > 0;
    d.irpf = double(p.irpfBasisPoints) / 100.0;
    d.paid = doc.paid;
    auto account = accountOf(db, doc, companyIban, companyBic);
    if (!account)
        return account.error();
    d.account = account->name;
    d.bic = account->bic;
    d.extra = doc.extra;
    return d;
}

// Writes the header row first and then one _DATOS row per line, with Posicion counted from 1. The
// header's VAT groups and totals are built from the same rounded line amounts that the lines
// store.
Status insertDocument(Database& db, const DocumentSpec& doc, const QString& number, const QString& companyIban,
                      const QString& companyBic)
{
    const Party& p = *doc.party;
    // Lines first: their amounts make the header's groups.
    std::map<qint64, qint64, std::greater<qint64>> baseByRate; // highest rate is group 1
    QList<qint64> amounts;
    for (const Line& l : doc.lines) {
        const Product& pr = kProducts[l.product];
        const qint64 amount = demo::lineAmountCents(l.quantityHundredths, pr.priceCents, l.discountBasisPoints);
        amounts << amount;
        baseByRate[pr.vatBasisPoints] += amount;
    }
    // The header has columns for only three groups.
    if (baseByRate.size() > 3)
        return Error(VTEXT("Un documento admite como máximo tres tipos de IVA."));

    const bool sales = doc.table != QStringLiteral("GASTOS");
    const bool conRE = sales && p.conRE;
    const bool conIRPF = p.irpfBasisPoints > 0;
    // The key column is ID_ followed by the table name, such as ID_INGRESOS, and the columns after
    // it are common to every document table.
    Columns header{{QStringLiteral("ID_") + doc.table, number},
                   {QStringLiteral("Fecha"), doc.date},
                   {doc.partyKeyColumn, QString::fromUtf8(p.key)},
                   {QStringLiteral("Nombre"), QString::fromUtf8(p.nombre)},
                   {QStringLiteral("Direccion"), QString::fromUtf8(p.direccion)},
                   {QStringLiteral("CodigoPostal"), QString::fromUtf8(p.cp)},
                   {QStringLiteral("Ciudad"), QString::fromUtf8(p.ciudad)},
                   {QStringLiteral("Provincia"), QString::fromUtf8(p.provincia)},
                   {QStringLiteral("NIF"), QString::fromUtf8(p.nif)},
                   {QStringLiteral("ConRE"), conRE},
                   {QStringLiteral("ConIRPF"), conIRPF},
                   {QStringLiteral("SinIVA"), false},
                   {QStringLiteral("Pagado"), doc.paid},
                   {QStringLiteral("Descuento"), double(doc.documentDiscountBasisPoints) / 100.0},
                   {QStringLiteral("IRPF"), double(p.irpfBasisPoints) / 100.0},
                   {QStringLiteral("ID_FORMAS_PAGO"), QString::fromUtf8(p.formaPago)}};

    qint64 totalBase = 0, totalVat = 0, totalRe = 0, totalDiscount = 0;
    int group = 0;
    for (const auto& [rate, lineSum] : baseByRate) {
        ++group;
        // The base is rounded, not the discount: 472.50 less 3 % is 458.325, stored 458.33.
        const qint64 base = demo::divRoundHalfUp(lineSum * (10000 - doc.documentDiscountBasisPoints), 10000);
        // Taking the discount as the difference keeps base plus discount equal to the group's line
        // sum to the cent: 47250 − 45833 = 1417.
        const qint64 discount = lineSum - base;
        const qint64 vat = demo::percentOfCents(base, rate);
        // A base of 458.33 at 21 % with the 5.2 % surcharge gives 45833 × 520 / 10000 = 2383.3,
        // stored as 2383 cents.
        const qint64 re = conRE ? demo::percentOfCents(base, surchargeFor(rate)) : 0;
        totalDiscount += discount;
        totalBase += base;
        totalVat += vat;
        totalRe += re;
        const QString n = QString::number(group);
        header << qMakePair(QStringLiteral("BaseImponible") + n, QVariant(money(base)))
               << qMakePair(QStringLiteral("IVA") + n, QVariant(double(rate) / 100.0))
               << qMakePair(QStringLiteral("RE") + n, QVariant(conRE ? double(surchargeFor(rate)) / 100.0 : 0.0))
               << qMakePair(QStringLiteral("TotalIVA") + n, QVariant(money(vat)))
               << qMakePair(QStringLiteral("TotalRE") + n, QVariant(money(re)));
    }
    // Groups left over are written as zeros, so every header carries all fifteen group columns
    // whatever the number of rates.
    for (++group; group <= 3; ++group) {
        const QString n = QString::number(group);
        for (const char* c : {"BaseImponible", "IVA", "RE", "TotalIVA", "TotalRE"})
            header << qMakePair(QString::fromLatin1(c) + n, QVariant(0.0));
    }
    // Withholding is taken on the total base after the document discount. For the consultant's
    // fee, a 360.00 base gives 54.00 withheld, 75.60 VAT and a total of 381.60.
    const qint64 irpf = conIRPF ? demo::percentOfCents(totalBase, p.irpfBasisPoints) : 0;
    const qint64 total = totalBase + totalVat + totalRe - irpf;
    header << qMakePair(QStringLiteral("TotalIRPF"), QVariant(money(irpf)))
           << qMakePair(QStringLiteral("TotalDescuento"), QVariant(money(totalDiscount)))
           << qMakePair(QStringLiteral("TOTAL"), QVariant(money(total)));

    auto account = accountOf(db, doc, companyIban, companyBic);
    if (!account)
        return account.error();
    header << qMakePair(QStringLiteral("NumeroCuenta"), QVariant(account->name))
           << qMakePair(QStringLiteral("BIC"), QVariant(account->bic));
    header << doc.extra;
    if (Status s = insertRow(db, doc.table, header); !s)
        return s;

    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        const Line& l = doc.lines.at(i);
        const Product& pr = kProducts[l.product];
        // Lote is written as an empty string rather than left out.
        Columns line{{QStringLiteral("ID_") + doc.table, number},
                     {QStringLiteral("Posicion"), int(i + 1)},
                     {QStringLiteral("ID_PRODUCTOS"), QString::fromUtf8(pr.key)},
                     {QStringLiteral("Lote"), QString()},
                     {QStringLiteral("Descripcion"), QString::fromUtf8(pr.nombre)},
                     {QStringLiteral("Cantidad"), double(l.quantityHundredths) / 100.0},
                     {QStringLiteral("Precio"), money(pr.priceCents)},
                     {QStringLiteral("Descuento"), double(l.discountBasisPoints) / 100.0},
                     {QStringLiteral("IVA"), double(pr.vatBasisPoints) / 100.0},
                     {QStringLiteral("Importe"), money(amounts.at(i))}};
        if (Status s = insertRow(db, doc.table + QStringLiteral("_DATOS"), line); !s)
            return s;
    }
    return {};
}

// Writes one row of CLIENTES or PROVEEDORES, with the extra columns chosen by comparing `table`
// with CLIENTES. The bank name and BIC come from bankOf, so a party without an IBAN gets empty
// ones. Customers get a discount and the surcharge flag, plus a mandate id MANDATO-key dated
// mandateDate when they pay by direct debit; suppliers get their withholding.
Status insertParty(Database& db, const QString& table, const Party& p, const QDate& mandateDate)
{
    auto bank = bankOf(db, QString::fromUtf8(p.iban));
    if (!bank)
        return bank.error();
    const bool customer = table == QStringLiteral("CLIENTES");
    Columns c{{QStringLiteral("ID_") + table, QString::fromUtf8(p.key)},
              {QStringLiteral("Nombre"), QString::fromUtf8(p.nombre)},
              {QStringLiteral("NombreComercial"), QString::fromUtf8(p.comercial)},
              {QStringLiteral("NIF"), QString::fromUtf8(p.nif)},
              {QStringLiteral("Direccion"), QString::fromUtf8(p.direccion)},
              {QStringLiteral("CodigoPostal"), QString::fromUtf8(p.cp)},
              {QStringLiteral("Ciudad"), QString::fromUtf8(p.ciudad)},
              {QStringLiteral("Provincia"), QString::fromUtf8(p.provincia)},
              {QStringLiteral("Pais"), QStringLiteral("España")},
              {QStringLiteral("Telefono"), QString::fromUtf8(p.telefono)},
              {QStringLiteral("Email"), QString::fromUtf8(p.email)},
              {QStringLiteral("SinIVA"), false},
              {QStringLiteral("ID_FORMAS_PAGO"), QString::fromUtf8(p.formaPago)},
              {QStringLiteral("NumeroCuenta"), QString::fromUtf8(p.iban)},
              {QStringLiteral("Entidad"), bank->name},
              {QStringLiteral("BIC"), bank->bic}};
    if (customer) {
        const bool directDebit = QByteArray(p.formaPago) >= "04" && QByteArray(p.formaPago) <= "08";
        c << qMakePair(QStringLiteral("Descuento"), QVariant(0.0))
          << qMakePair(QStringLiteral("ConRE"), QVariant(p.conRE));
        if (directDebit)
            c << qMakePair(QStringLiteral("SEPAMndId"), QVariant(QStringLiteral("MANDATO-") + QString::fromUtf8(p.key)))
              << qMakePair(QStringLiteral("SEPAMndDate"), QVariant(mandateDate));
    } else {
        c << qMakePair(QStringLiteral("IRPF"), QVariant(double(p.irpfBasisPoints) / 100.0))
          << qMakePair(QStringLiteral("ConIRPF"), QVariant(p.irpfBasisPoints > 0));
    }
    return insertRow(db, table, c);
}

// `count` dates from `from` to `to` (both included when count > 1), evenly spread.
QList<QDate> spreadDates(const QDate& from, const QDate& to, int count)
{
    // Places each date at span × i / (count − 1) days, rounded down by integer division, so ten
    // days and three dates give offsets 0, 5 and 10. count 1 gives only `from` and count 0 gives
    // no dates.
    QList<QDate> dates;
    const qint64 span = from.daysTo(to);
    for (int i = 0; i < count; ++i)
        dates << from.addDays(count == 1 ? 0 : span * i / (count - 1));
    return dates;
}

QList<Line> randomLines(Sequence& seq, const QList<int>& productPool)
{
    // Draws one to four products from the pool and skips a product already drawn, so a document
    // has one to four lines and never repeats a product. A skipped duplicate uses one draw and a
    // kept product uses three.
    QList<Line> lines;
    const int n = 1 + seq.next(4);
    QList<int> used;
    for (int i = 0; i < n; ++i) {
        int product = productPool.at(seq.next(int(productPool.size())));
        if (used.contains(product))
            continue;
        used << product;
        Line l;
        l.product = product;
        // Hours of service may be fractional; goods are whole units.
        const bool service = QByteArray(kProducts[product].family) == "03";
        // Services take 0.5 to 6 hours in half-hour steps (50 × 1..12); goods take 1 to 5 whole
        // units.
        l.quantityHundredths = service ? 50 * (1 + seq.next(12)) : 100 * (1 + seq.next(5));
        // A draw of 0 out of five values gives the line a 5 % discount.
        l.discountBasisPoints = seq.next(5) == 0 ? 500 : 0;
        lines << l;
    }
    return lines;
}

} // namespace

// Refuses a company that already has customers, a check made before the transaction starts. It
// then writes the company settings, families, products, parties and salespeople, and issues
// quotes, invoices, purchases and the template in that order; later rows use keys written earlier,
// and the order of Sequence draws decides which documents come out. When writeDocument is given,
// documents go to it instead of insertDocument, while the master data is still inserted here.
Status insertDemoData(Database& db, const QDate& today, const DemoDocumentWriter& writeDocument)
{
    auto existing = db.scalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTES"));
    if (!existing)
        return existing.error();
    if (existing->toInt() > 0)
        return Error(VTEXT("La empresa ya tiene clientes: los datos de ejemplo solo se añaden a una empresa nueva."));

    // Only the commit at the end finishes the transaction with success; every early return leaves
    // it uncommitted.
    Transaction tx = db.transaction();

    const QString companyIban = QStringLiteral("ES9121000418450200051332");
    // The demo company's account. If its bank code is not in BANCOS, the company's BIC stays
    // empty.
    auto companyBank = bankOf(db, companyIban);
    if (!companyBank)
        return companyBank.error();
    // The UPDATE has no WHERE clause, so every row of configuracion gets the demo company's
    // details.
    auto updated = db.execute(
        QStringLiteral("UPDATE configuracion SET Nombre = :Nombre, NombreComercial = :NombreComercial, "
                       "Direccion = :Direccion, Ciudad = :Ciudad, CodigoPostal = :CodigoPostal, "
                       "Provincia = :Provincia, Pais = :Pais, NIF = :NIF, Telefono = :Telefono, Web = :Web, "
                       "Email = :Email, NumeroCuenta = :NumeroCuenta, BIC = :BIC, Sufijo = :Sufijo, "
                       "RegistroMercantil = :RegistroMercantil"),
        {{QStringLiteral("Nombre"), QStringLiteral("Soluciones Ofimáticas del Tajo, S.L.")},
         {QStringLiteral("NombreComercial"), QStringLiteral("Ofimática Tajo")},
         {QStringLiteral("Direccion"), QStringLiteral("Calle de Alcalá, 120, 1º A")},
         {QStringLiteral("Ciudad"), QStringLiteral("Madrid")},
         {QStringLiteral("CodigoPostal"), QStringLiteral("28009")},
         {QStringLiteral("Provincia"), QStringLiteral("Madrid")},
         {QStringLiteral("Pais"), QStringLiteral("España")},
         {QStringLiteral("NIF"), QStringLiteral("B86123452")},
         {QStringLiteral("Telefono"), QStringLiteral("910 000 120")},
         {QStringLiteral("Web"), QStringLiteral("https://ofimaticatajo.example")},
         {QStringLiteral("Email"), QStringLiteral("facturacion@ofimaticatajo.example")},
         {QStringLiteral("NumeroCuenta"), companyIban},
         {QStringLiteral("BIC"), companyBank->bic},
         {QStringLiteral("Sufijo"), QStringLiteral("000")},
         {QStringLiteral("RegistroMercantil"), QStringLiteral("Registro Mercantil de Madrid, tomo 30.000, folio 100, hoja M-500000")}});
    if (!updated)
        return updated.error();

    for (const auto& f : kFamilies)
        if (Status s = insertRow(db, QStringLiteral("FAMILIAS"),
                                 {{QStringLiteral("ID_FAMILIAS"), QString::fromUtf8(f[0])},
                                  {QStringLiteral("Nombre"), QString::fromUtf8(f[1])}});
            !s)
            return s;
    for (const Product& p : kProducts) {
        // Computes the retail price with VAT as percentOfCents of 100 % plus the rate: 64900 ×
        // 12100 / 10000 = 78529, so 649.00 becomes 785.29.
        const qint64 pvp = demo::percentOfCents(p.priceCents, 10000 + p.vatBasisPoints);
        if (Status s = insertRow(db, QStringLiteral("PRODUCTOS"),
                                 {{QStringLiteral("ID_PRODUCTOS"), QString::fromUtf8(p.key)},
                                  {QStringLiteral("Nombre"), QString::fromUtf8(p.nombre)},
                                  {QStringLiteral("Descripcion"), QString::fromUtf8(p.nombre)},
                                  {QStringLiteral("Precio"), money(p.priceCents)},
                                  {QStringLiteral("IVA"), double(p.vatBasisPoints) / 100.0},
                                  {QStringLiteral("Descuento"), 0.0},
                                  {QStringLiteral("TOTAL"), money(pvp)},
                                  {QStringLiteral("ID_FAMILIAS"), QString::fromUtf8(p.family)}});
            !s)
            return s;
    }
    // January 1 of last year, used as the mandate date of every direct-debit customer; the
    // earliest invoices and purchases are dated shortly after it.
    const QDate previousYearStart(today.year() - 1, 1, 1);
    for (const Party& p : kCustomers)
        if (Status s = insertParty(db, QStringLiteral("CLIENTES"), p, previousYearStart); !s)
            return s;
    for (const Party& p : kSuppliers)
        if (Status s = insertParty(db, QStringLiteral("PROVEEDORES"), p, previousYearStart); !s)
            return s;
    for (const auto& [key, name, mail] : {std::tuple{"001", "Lucía Martín Gómez", "lucia.martin@ofimaticatajo.example"},
                                          std::tuple{"002", "Andrés Navarro Gil", "andres.navarro@ofimaticatajo.example"}})
        if (Status s = insertRow(db, QStringLiteral("COMERCIALES"),
                                 {{QStringLiteral("ID_COMERCIALES"), QString::fromUtf8(key)},
                                  {QStringLiteral("Nombre"), QString::fromUtf8(name)},
                                  {QStringLiteral("Email"), QString::fromUtf8(mail)}});
            !s)
            return s;

    // One sequence serves all documents, drawn in a fixed order: quotes, then invoices, then
    // purchases.
    Sequence seq;
    QList<int> salesPool, purchasePool;
    for (int i = 0; i < int(std::size(kProducts)); ++i)
        salesPool << i;
    // Purchases use goods only, none of family 03, so every purchase line has whole units.
    purchasePool = {0, 1, 2, 3, 4, 5, 6, 10, 11, 15, 17, 18};

    // Documents of one kind and year, numbered in date order from 00001.
    auto issue = [&](const QString& table, const QString& letterAndSeries, QList<DocumentSpec> docs) -> Status {
        // The stable sort keeps documents with the same date in their list order. A number is the
        // year's last two digits, the series letters and a five-digit counter that restarts for
        // each year within one call, so the first FA document of a year ending in 07 is 07FA00001.
        std::stable_sort(docs.begin(), docs.end(), [](const DocumentSpec& a, const DocumentSpec& b) { return a.date < b.date; });
        QMap<int, int> counterByYear;
        for (const DocumentSpec& d : docs) {
            const int counter = ++counterByYear[d.date.year()];
            const QString number = QString::number(d.date.year() % 100).rightJustified(2, QLatin1Char('0')) +
                                   letterAndSeries + QString::number(counter).rightJustified(5, QLatin1Char('0'));
            // With a writer, the document is described and handed to it, and nothing is inserted
            // for it here.
            if (writeDocument) {
                auto described = describe(db, d, number, companyIban, companyBank->bic);
                if (!described)
                    return described.error();
                if (Status s = writeDocument(*described); !s)
                    return s;
            } else if (Status s = insertDocument(db, d, number, companyIban, companyBank->bic); !s) {
                return s;
            }
        }
        return {};
    };

    // Quotes first: one of them becomes the invoice that names it.
    QList<DocumentSpec> quotes;
    const QList<QDate> quoteDates = spreadDates(today.addDays(-300), today, 5);
    for (int i = 0; i < 5; ++i) {
        DocumentSpec d;
        d.table = QStringLiteral("PRESUPUESTOS");
        d.partyKeyColumn = QStringLiteral("ID_CLIENTES");
        // (3i + 2) mod 12 picks customers at indices 2, 5, 8, 11 and then 2 again.
        d.party = &kCustomers[(3 * i + 2) % std::size(kCustomers)];
        d.date = quoteDates.at(i);
        d.lines = randomLines(seq, salesPool);
        // Only the first quote is marked as passed to an invoice; it is the quote invoiced below.
        d.extra = {{QStringLiteral("Traspasado"), i == 0}};
        quotes << d;
    }
    if (Status s = issue(QStringLiteral("PRESUPUESTOS"), QStringLiteral("PA"), quotes); !s)
        return s;
    // quoteDates ascend, so after the stable sort the first quote is the earliest of its year and
    // gets counter 1, which is why its number can be rebuilt here as the year's two digits
    // followed by PA00001.
    const DocumentSpec invoicedQuote = quotes.first();
    const QString invoicedQuoteNumber =
        QString::number(invoicedQuote.date.year() % 100).rightJustified(2, QLatin1Char('0')) + QStringLiteral("PA00001");

    QList<DocumentSpec> invoices;
    const QDate currentYearStart(today.year(), 1, 1);
    // Fourteen invoices run from January 10 to December 20 of last year, then sixteen from January
    // 7 of this year, or from today if that is earlier, up to today. If today is January 1, all
    // sixteen fall on that day.
    QList<QDate> dates = spreadDates(previousYearStart.addDays(9), QDate(today.year() - 1, 12, 20), 14);
    dates += spreadDates(currentYearStart.addDays(std::min<qint64>(6, currentYearStart.daysTo(today))), today, 16);
    for (int i = 0; i < dates.size(); ++i) {
        DocumentSpec d;
        d.table = QStringLiteral("INGRESOS");
        d.partyKeyColumn = QStringLiteral("ID_CLIENTES");
        // The customer is drawn before the lines, so changing this draw shifts every later draw.
        d.party = &kCustomers[seq.next(int(std::size(kCustomers)))];
        d.date = dates.at(i);
        d.lines = randomLines(seq, salesPool);
        // Invoices 4, 15 and 26 of the thirty get a 3 % document discount.
        d.documentDiscountBasisPoints = (i % 11 == 4) ? 300 : 0;
        // An invoice counts as paid once it is more than 45 days old on `today`.
        d.paid = d.date.daysTo(today) > 45;
        d.extra = {{QStringLiteral("Rectificativa"), false}};
        invoices << d;
    }
    // The invoice made from the first quote, on the quote's own party and lines.
    {
        // Copies the first quote's party and lines, including its document discount of 0, and
        // makes no new draws.
        DocumentSpec d = invoicedQuote;
        d.table = QStringLiteral("INGRESOS");
        // Dated ten days after the quote, but never after today.
        d.date = std::min(today, invoicedQuote.date.addDays(10));
        d.paid = d.date.daysTo(today) > 45;
        d.extra = {{QStringLiteral("Rectificativa"), false}, {QStringLiteral("ID_PRESUPUESTOS"), invoicedQuoteNumber}};
        invoices << d;
    }
    if (Status s = issue(QStringLiteral("INGRESOS"), QStringLiteral("FA"), invoices); !s)
        return s;

    QList<DocumentSpec> purchases;
    const QList<QDate> purchaseDates = spreadDates(previousYearStart.addDays(20), today, 6);
    for (int i = 0; i < purchaseDates.size(); ++i) {
        DocumentSpec d;
        d.table = QStringLiteral("GASTOS");
        d.partyKeyColumn = QStringLiteral("ID_PROVEEDORES");
        // (3i) mod 8 picks suppliers 0, 3, 6, 1, 4 and 7 for the six purchases.
        d.party = &kSuppliers[(i * 3) % std::size(kSuppliers)];
        d.date = purchaseDates.at(i);
        d.lines = randomLines(seq, purchasePool);
        // Purchases count as paid once they are more than 30 days old.
        d.paid = d.date.daysTo(today) > 30;
        // The supplier's invoice number is the year, a slash and 118 + 37i, so the third purchase
        // (i = 2) gets year/192.
        d.extra = {{QStringLiteral("FacturaProveedor"), QStringLiteral("%1/%2").arg(d.date.year()).arg(118 + 37 * i)}};
        purchases << d;
    }
    // The consultant's fee, which carries income-tax withholding.
    {
        DocumentSpec d;
        d.table = QStringLiteral("GASTOS");
        d.partyKeyColumn = QStringLiteral("ID_PROVEEDORES");
        d.party = &kSuppliers[7];
        d.date = today.addDays(-12);
        // Index 13 is product 014, an hour of training at 45.00, and 800 hundredths are 8 hours,
        // giving a 360.00 base. This fixed line draws nothing from the sequence, and the fee is
        // left unpaid.
        d.lines = {Line{13, 800, 0}};
        d.extra = {{QStringLiteral("FacturaProveedor"), QStringLiteral("JO-%1-07").arg(today.year())}};
        purchases << d;
    }
    if (Status s = issue(QStringLiteral("GASTOS"), QStringLiteral("GA"), purchases); !s)
        return s;

    // A monthly maintenance template, first issued at the start of next month.
    {
        DocumentSpec d;
        d.table = QStringLiteral("INGRESOS_PROGRAMADOS");
        d.partyKeyColumn = QStringLiteral("ID_CLIENTES");
        // Customer index 5 pays with code 07, so the template names the customer's own account.
        d.party = &kCustomers[5];
        const QDate nextMonth = today.addMonths(1);
        // The first day of next month; addMonths also moves across a year end.
        d.date = QDate(nextMonth.year(), nextMonth.month(), 1);
        d.lines = {Line{9, 100, 0}};
        // Issued on day 1, with the flag of every month set.
        d.extra = {{QStringLiteral("DiaEmision"), 1}};
        for (const char* m : {"Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio", "Julio", "Agosto", "Septiembre",
                              "Octubre", "Noviembre", "Diciembre"})
            d.extra << qMakePair(QString::fromLatin1(m), QVariant(true));
        // A single template in series A, so its number ends in A00001.
        if (Status s = issue(QStringLiteral("INGRESOS_PROGRAMADOS"), QStringLiteral("A"), {d}); !s)
            return s;
    }
    // The commit's status is the result of the whole call.
    return tx.commit();
}

} // namespace velmora
