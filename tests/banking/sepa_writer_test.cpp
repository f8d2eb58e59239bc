// The direct-debit writer: the file's exact text, blocks by date, counters and sums read
// back with an XML parser, schemes and the Norma 58 variant, mandates, value cleaning,
// refused requests, atomic writing, and the pain.008.001.02 schema judged by xmllint.

#include "banking/sepa_writer.h"
#include "data/banking/decimal_round.h"
#include "tests/banking/sepa_test_support.h"
#include "tests/support/result_assert.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace velmora;
using namespace velmora::banking;
using namespace velmora::test;

namespace {

// Invoices on kMay1 and kMay3 always land in separate payment blocks.
const QDate kMay1(2024, 5, 1);
const QDate kMay3(2024, 5, 3);
// Expected message identifiers and block ids are built from this number; a block id adds the
// record number of its first invoice, so the first block gets 1714556801.
constexpr qint64 kSeconds = 1714556800; // 2024-05-01 09:46:40 read as UTC

// EXPECT rather than ASSERT: a refused request is recorded and the caller gets empty bytes, which
// readSepaFile then reports as a parse error.
QByteArray bytesOf(const SepaRequest& r)
{
    Result<QByteArray> bytes = sepaDirectDebitBytes(r);
    EXPECT_TRUE(bytes.ok()) << VELMORA_RESULT_TEXT(bytes);
    return bytes.ok() ? *bytes : QByteArray();
}

SepaFileFigures figuresOf(const SepaRequest& r)
{
    const SepaFileFigures f = readSepaFile(bytesOf(r));
    EXPECT_TRUE(f.error.isEmpty()) << f.error.toStdString();
    return f;
}

QString goldenPath(const QString& name) { return QStringLiteral(VELMORA_TEST_DATA "/golden/") + name; }

// The first differing line of two files, for a readable failure.
std::string firstDifference(const QByteArray& actual, const QByteArray& expected)
{
    // Splitting on LF keeps any CR at the end of each line, so a line-ending difference shows;
    // value(i) past the shorter file gives an empty line, shown as [].
    const QList<QByteArray> a = actual.split('\n'), e = expected.split('\n');
    for (qsizetype i = 0; i < std::max(a.size(), e.size()); ++i)
        if (a.value(i) != e.value(i))
            return "line " + std::to_string(i + 1) + ": got [" + a.value(i).toStdString() + "] expected ["
                 + e.value(i).toStdString() + "]";
    // An empty string means both inputs split into the same lines.
    return {};
}

} // namespace

// Three invoices of 1, 1 and 3 May: the whole text, byte for byte (templates, line
// breaks, the blank lines, the trailing space after the creditor scheme's </Id>).
TEST(SepaWriter, WritesTheTemplatesExactly)
{
    // COR1 and RCUR take paths the default request does not.
    SepaRequest r = sepaRequest(SepaScheme::COR1, SepaSequenceType::RCUR);
    // Ampersand and angle brackets in presenter and debtor names must come out escaped.
    r.presenterName = QStringLiteral("PEÑA & CÍA <S.L.>");
    SepaInvoice a = sepaInvoice(QStringLiteral("24F0000001"), kMay1, 1234.5, QStringLiteral("Peña & Cía <S.L.>"));
    a.mandateId = QStringLiteral("MANDATO-000042");
    // A leap day as stored signature date, used because RCUR takes the stored mandate.
    a.mandateDate = QDate(2020, 2, 29);
    SepaInvoice b = sepaInvoice(QStringLiteral("24F0000002"), kMay1, 10, QStringLiteral("Mc'Donald Ñandú"));
    b.customerId = QStringLiteral("000007");
    // A domestic account with dashes; the golden file holds what the writer makes of it.
    b.account = QStringLiteral("2100-0418-45-0200051332");
    // Lower-case invoice number, German account and BIC, on a later date that opens a second
    // block.
    SepaInvoice c = sepaInvoice(QStringLiteral("24f0000003"), kMay3, 99.99, QStringLiteral("Müller GmbH"));
    c.bic = QStringLiteral("DEUTDEFF");
    c.account = QStringLiteral("DE89370400440532013000");
    r.invoices = {a, b, c};

    const QByteArray actual = bytesOf(r);
    QFile golden(goldenPath(QStringLiteral("cor1_rcur_three_invoices.xml")));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
    const QByteArray expected = golden.readAll();
    // On a difference the real output is saved to the temp folder and the first differing line
    // reported; the encoding checks still run.
    if (actual != expected) {
        // Left for a look (and to become the new golden file once checked by hand).
        QFile written(QDir::temp().filePath(QStringLiteral("cor1_rcur_three_invoices.actual.xml")));
        if (written.open(QIODevice::WriteOnly))
            written.write(actual);
        ADD_FAILURE() << firstDifference(actual, expected) << "; written to " << written.fileName().toStdString();
    }
    EXPECT_FALSE(actual.startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
    EXPECT_TRUE(actual.contains(QStringLiteral("Müller").toUtf8())) << "UTF-8 as the declaration says";
    // Equal counts mean each LF is preceded by a CR.
    EXPECT_EQ(actual.count("\r\n"), actual.count('\n')) << "every line ends with CR LF";
}

// One payment block per run of equal dates, in the order given; the counters and sums
// of every block and of the header agree with the transactions they hold.
TEST(SepaWriter, GroupsRunsOfDatesAndAddsUpEveryBlock)
{
    struct Case {
        const char* what;
        QList<QPair<int, double>> invoices; // day of May, TOTAL
        QList<int> blockSizes;
    };
    // Blocks follow runs of equal dates in input order, not distinct dates: 1, 2 and 1 May give
    // three blocks.
    const QList<Case> cases = {
        {"one invoice", {{1, 10.0}}, {1}},
        {"1, 1 and 3 May", {{1, 1234.5}, {1, 10.0}, {3, 99.99}}, {2, 1}},
        {"every date its own block", {{1, 0.1}, {2, 0.2}, {3, 0.3}, {4, 0.4}}, {1, 1, 1, 1}},
        {"a date coming back opens a new block", {{1, 5.0}, {2, 6.0}, {1, 7.0}}, {1, 1, 1}},
        {"cents that do not add up in binary", {{1, 0.1}, {1, 0.2}, {1, 0.7}, {2, 2.675}, {2, 1.005}}, {3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SepaRequest r = sepaRequest();
        qint64 expectedCents = 0;
        for (int i = 0; i < c.invoices.size(); ++i) {
            r.invoices << sepaInvoice(QStringLiteral("24F%1").arg(i + 1, 7, 10, QLatin1Char('0')),
                                      QDate(2024, 5, c.invoices[i].first), c.invoices[i].second);
            // Each invoice is rounded to two decimals, then to integer cents; in the last case
            // 0.1, 0.2 and 0.7 give 100 cents, 2.675 and 1.005 give 268 and 101, 469 in all.
            expectedCents += qint64(std::llround(qRound(c.invoices[i].second, 2) * 100));
        }
        const SepaFileFigures f = figuresOf(r);
        ASSERT_EQ(f.blocks.size(), c.blockSizes.size());
        EXPECT_EQ(f.headerCount, QString::number(c.invoices.size()));
        EXPECT_EQ(centsOf(f.headerSum), expectedCents);
        qint64 allAmounts = 0;
        // One-based record number of block b's first invoice; in the "1, 1 and 3 May" case it
        // moves from 1 to 3, so the second block id is 1714556803.
        int first = 1;
        for (int b = 0; b < f.blocks.size(); ++b) {
            const auto& block = f.blocks[b];
            EXPECT_EQ(block.amounts.size(), c.blockSizes[b]);
            EXPECT_EQ(block.count, QString::number(c.blockSizes[b]));
            // Each block's CtrlSum must equal the sum of its own InstdAmt texts, compared in
            // integer cents.
            EXPECT_EQ(centsOf(block.sum), centsOf(block.amounts)) << "block " << b;
            // Since blocks are runs, the first invoice's date is the whole block's date.
            EXPECT_EQ(block.date, r.invoices[first - 1].date.toString(Qt::ISODate));
            // The clock reading plus the record number of the block's first invoice.
            EXPECT_EQ(block.id, QString::number(kSeconds + first));
            allAmounts += centsOf(block.amounts);
            first += c.blockSizes[b];
        }
        // With the check above this ties invoice totals, written amounts and header sum together.
        EXPECT_EQ(centsOf(f.headerSum), allAmounts) << "the header's sum is the sum of the written amounts";
    }
}

TEST(SepaWriter, WritesAmountsRoundedHalfUpWithAPoint)
{
    // 2.675 and 1.005 lie just below the half in binary yet must round up; the large cases check
    // nine integer digits keep their cents.
    const QList<QPair<double, QString>> cases = {
        {1234.5, QStringLiteral("1234.50")}, {2.675, QStringLiteral("2.68")}, {1.005, QStringLiteral("1.01")},
        {0.01, QStringLiteral("0.01")},      {0.1 + 0.2, QStringLiteral("0.30")},
        {999999999.99, QStringLiteral("999999999.99")}, {123456789.12, QStringLiteral("123456789.12")},
    };
    for (const auto& [total, text] : cases) {
        SepaRequest r = sepaRequest();
        r.invoices = {sepaInvoice(QStringLiteral("24F0000001"), kMay1, total)};
        const SepaFileFigures f = figuresOf(r);
        ASSERT_EQ(f.blocks.size(), 1);
        EXPECT_EQ(f.blocks[0].amounts.value(0), text) << total;
        // With one invoice the header sum is its only amount, so the same text is expected.
        EXPECT_EQ(f.headerSum, text) << total;
    }
}

// The scheme field names the local instrument of every block; the dialog's Norma 58
// entry writes CORE with a message identifier starting "FSDD".
TEST(SepaWriter, NamesTheSchemeAndWritesTheNorma58Variant)
{
    struct Case {
        SepaScheme scheme;
        SepaFilterEntry entry;
        QString code;
        QString messageId;
    };
    // Plain identifier for the ordinary schemes; the Norma 58 entry prefixes FSDD.
    const QString seconds = QString::number(kSeconds);
    const QList<Case> cases = {
        {SepaScheme::CORE, SepaFilterEntry::Core, QStringLiteral("CORE"), seconds},
        {SepaScheme::COR1, SepaFilterEntry::Cor1, QStringLiteral("COR1"), seconds},
        {SepaScheme::B2B, SepaFilterEntry::B2B, QStringLiteral("B2B"), seconds},
        {SepaScheme::Norma58, SepaFilterEntry::Norma58, QStringLiteral("CORE"), QStringLiteral("FSDD1714556800")},
        // The entry decides the variant, whatever the scheme field says...
        {SepaScheme::COR1, SepaFilterEntry::Norma58, QStringLiteral("CORE"), QStringLiteral("FSDD") + seconds},
        // ...and a scheme field left at "Norma 58" never reaches the file as a scheme.
        {SepaScheme::Norma58, SepaFilterEntry::Core, QStringLiteral("CORE"), seconds},
        {SepaScheme::B2B, SepaFilterEntry::Cor1, QStringLiteral("B2B"), seconds},
    };
    for (const Case& c : cases) {
        // The trace shows the entry's number too, since the entry decides the variant.
        SCOPED_TRACE(schemeName(c.scheme).toStdString() + " / entry " + std::to_string(int(c.entry)));
        SepaRequest r = sepaRequest(c.scheme);
        r.filterEntry = c.entry;
        // Two dates give two blocks, so the code is checked on every block, not just the first.
        r.invoices = {sepaInvoice(QStringLiteral("24F0000001"), kMay1, 1),
                      sepaInvoice(QStringLiteral("24F0000002"), kMay3, 2)};
        const QByteArray bytes = bytesOf(r);
        const SepaFileFigures f = readSepaFile(bytes);
        EXPECT_EQ(f.messageId, c.messageId);
        ASSERT_EQ(f.blocks.size(), 2);
        for (const auto& block : f.blocks)
            EXPECT_EQ(block.scheme, c.code);
        // One SEPA service-level code per block, two in all, whatever the variant.
        EXPECT_EQ(bytes.count("<Cd>SEPA</Cd>"), 2) << "the service level is never rewritten";
        // CreDtTm is the presentation date at midnight, not the request's clock reading of
        // 09:46:40.
        EXPECT_EQ(f.creationDateTime, QStringLiteral("2024-05-01T00:00:00"));
    }
}

// A debit of a series uses the customer's stored mandate; a one-off debit always makes
// its reference from the customer code and the time of writing.
TEST(SepaWriter, ChoosesTheMandate)
{
    struct Case {
        SepaSequenceType sequence;
        QString storedId;
        QDate storedDate;
        QString mandate;
        QString signature;
    };
    // Customer code 000042 from sepaInvoice, then the request's clock reading in ISO form, with no
    // separator.
    const QString generated = QStringLiteral("0000422024-05-01T09:46:40");
    // Reference and date are chosen separately: a stored id is used unless OOFF, a missing stored
    // date falls back to the invoice date of 3 May, and OOFF ignores both stored values.
    const QList<Case> cases = {
        {SepaSequenceType::OOFF, QStringLiteral("MANDATO-1"), QDate(2019, 3, 4), generated, QStringLiteral("2024-05-03")},
        {SepaSequenceType::RCUR, QStringLiteral("MANDATO-1"), QDate(2019, 3, 4), QStringLiteral("MANDATO-1"), QStringLiteral("2019-03-04")},
        {SepaSequenceType::FRST, QStringLiteral("MANDATO-1"), QDate(), QStringLiteral("MANDATO-1"), QStringLiteral("2024-05-03")},
        {SepaSequenceType::FNAL, QString(), QDate(2019, 3, 4), generated, QStringLiteral("2019-03-04")},
        {SepaSequenceType::RCUR, QString(), QDate(), generated, QStringLiteral("2024-05-03")},
        // References are kept to 35 characters and escaped.
        {SepaSequenceType::RCUR, QStringLiteral("M&S-0123456789012345678901234567890123"), QDate(),
         QStringLiteral("M&S-0123456789012345678901234567890"), QStringLiteral("2024-05-03")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sequenceTypeCode(c.sequence).toStdString() + " " + c.storedId.toStdString());
        SepaRequest r = sepaRequest(SepaScheme::CORE, c.sequence);
        SepaInvoice inv = sepaInvoice(QStringLiteral("24F0000001"), kMay3, 50);
        inv.mandateId = c.storedId;
        inv.mandateDate = c.storedDate;
        r.invoices = {inv};
        const SepaFileFigures f = figuresOf(r);
        ASSERT_EQ(f.blocks.size(), 1);
        // The 38-character reference reads back as 35 characters with one ampersand, so this cut
        // counts text before escaping, unlike the names' cut.
        EXPECT_EQ(f.blocks[0].mandates.value(0), c.mandate);
        EXPECT_EQ(f.blocks[0].signatures.value(0), c.signature);
        // The request's sequence code reaches the block's SeqTp unchanged.
        EXPECT_EQ(f.blocks[0].sequence, sequenceTypeCode(c.sequence));
    }
}

// Names are cleaned, cut to 70 characters of file text without splitting an entity,
// stripped of characters XML cannot hold, and never mistaken for placeholders.
TEST(SepaWriter, KeepsTextValuesWellFormed)
{
    struct Case {
        QString name;
        QString written; // as the parser reads it back
    };
    // 68 letters leave two of the 70 characters for each case's tail.
    const QString pad68(68, QLatin1Char('A'));
    // ñ, í and ç become plain letters while Ö and Ü stay; º and ª become a point, the asterisk
    // goes leaving two spaces, controls except tab are dropped; "&B" goes whole since its escaped
    // form would cross 70, while after Á becomes A only the ampersand goes.
    const QList<Case> cases = {
        {QStringLiteral("Peña & Cía <S.L.> \"Ñu\" l'Hospitalet"), QStringLiteral("Pena & Cia <S.L.> \"Nu\" l'Hospitalet")},
        {QStringLiteral("Ölçü Ümraniye"), QStringLiteral("Ölcü Ümraniye")},
        {QStringLiteral("Nº 1 * Sª"), QStringLiteral("N. 1  S.")},
        {pad68 + QStringLiteral("&B"), pad68},                 // "&amp;" would be cut to "&a"
        {pad68 + QStringLiteral("Á&"), pad68 + QStringLiteral("A")},
        {QString(80, QLatin1Char('x')), QString(70, QLatin1Char('x'))},
        {QStringLiteral("_Id_ _Nm_ _NbOfTxsPI_ _CtrlSum_"), QStringLiteral("_Id_ _Nm_ _NbOfTxsPI_ _CtrlSum_")},
        {QStringLiteral("Tab\there\x01\x02 bell\x07"), QStringLiteral("Tab\there bell")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        SepaRequest r = sepaRequest();
        r.presenterName = c.name;
        // The end-to-end id keeps the number's case; the remittance text is upper-cased; both are
        // escaped in the file.
        r.invoices = {sepaInvoice(QStringLiteral("24f-0001&2"), kMay1, 5, c.name)};
        const QByteArray bytes = bytesOf(r);
        const SepaFileFigures f = readSepaFile(bytes);
        ASSERT_TRUE(f.error.isEmpty()) << f.error.toStdString();
        ASSERT_EQ(f.blocks.size(), 1);
        EXPECT_EQ(f.blocks[0].names.value(0), c.written);
        EXPECT_EQ(f.blocks[0].endToEnd.value(0), QStringLiteral("24f-0001&2"));
        EXPECT_TRUE(bytes.contains("<Ustrd>24F-0001&amp;2</Ustrd>")) << "remittance text in upper case";
        EXPECT_EQ(bytes.count("<MsgId>"), 1);
        // Names that look like placeholders must not trigger another substitution, and no
        // placeholder may remain.
        EXPECT_EQ(bytes.count("_MsgId_") + bytes.count("_PmtInfId_") + bytes.count("_InstdAmt_"), 0);
        bool skipped = false;
        // skipped is not checked here, so without xmllint this passes on the empty result.
        EXPECT_EQ(schemaErrors(bytes, &skipped), QString());
    }
}

// Values no bank takes stop the writer before the first byte, naming the invoice.
TEST(SepaWriter, RefusesValuesTheBanksRefuse)
{
    struct Case {
        const char* what;
        std::function<void(SepaRequest&)> change;
        QStringList args; // empty: only that it fails
    };
    // Changes go to the second invoice, so errors must name 24F0000002, showing the checks reach
    // past the first invoice.
    auto invoice = [](SepaRequest& r) -> SepaInvoice& { return r.invoices[1]; };
    // args hold the invoice number for debtor values, the field name and the offending value as
    // written; 0.004 rounds to "0.00" and counts as zero.
    const QList<Case> cases = {
        {"no invoice", [](SepaRequest& r) { r.invoices.clear(); }, {}},
        {"negative total", [&](SepaRequest& r) { invoice(r).total = -10; },
         {QStringLiteral("24F0000002"), QStringLiteral("InstdAmt"), QStringLiteral("-10.00")}},
        {"zero total", [&](SepaRequest& r) { invoice(r).total = 0.004; },
         {QStringLiteral("24F0000002"), QStringLiteral("InstdAmt"), QStringLiteral("0.00")}},
        {"a billion", [&](SepaRequest& r) { invoice(r).total = 1e9; },
         {QStringLiteral("24F0000002"), QStringLiteral("InstdAmt"), QStringLiteral("1000000000.00")}},
        {"not a number", [&](SepaRequest& r) { invoice(r).total = std::nan(""); }, {}},
        {"debtor without BIC", [&](SepaRequest& r) { invoice(r).bic.clear(); },
         {QStringLiteral("24F0000002"), QStringLiteral("BIC"), QString()}},
        {"debtor BIC in lower case", [&](SepaRequest& r) { invoice(r).bic = QStringLiteral("caixesbbxxx"); },
         {QStringLiteral("24F0000002"), QStringLiteral("BIC"), QStringLiteral("caixesbbxxx")}},
        {"debtor without account", [&](SepaRequest& r) { invoice(r).account.clear(); }, {}},
        {"debtor account with letters", [&](SepaRequest& r) { invoice(r).account = QStringLiteral("cuenta 12"); }, {}},
        {"debtor without name", [&](SepaRequest& r) { invoice(r).name = QStringLiteral("**"); },
         {QStringLiteral("24F0000002"), QStringLiteral("Nm"), QStringLiteral("**")}},
        {"invoice without date", [&](SepaRequest& r) { invoice(r).date = QDate(); }, {}},
        {"presenter without name", [](SepaRequest& r) { r.presenterName.clear(); },
         {QStringLiteral("Nm"), QString()}},
        {"presenter without NIF", [](SepaRequest& r) { r.presenterNIF.clear(); },
         {QStringLiteral("NIF"), QString()}},
        {"creditor without IBAN", [](SepaRequest& r) { r.iban.clear(); }, {QStringLiteral("IBAN"), QString()}},
        {"creditor IBAN with wrong check digits",
         [](SepaRequest& r) { r.iban = QStringLiteral("ES92 2100 0418 4502 0005 1332"); },
         {QStringLiteral("IBAN"), QStringLiteral("ES92 2100 0418 4502 0005 1332")}},
        {"debtor IBAN with wrong check digits",
         [&](SepaRequest& r) { invoice(r).account = QStringLiteral("ES7821000813610123456789"); },
         {QStringLiteral("24F0000002"), QStringLiteral("IBAN"), QStringLiteral("ES7821000813610123456789")}},
        {"creditor BIC", [](SepaRequest& r) { r.creditorBIC.clear(); }, {QStringLiteral("BIC"), QString()}},
        {"company country unknown", [](SepaRequest& r) { r.companyCountry.clear(); },
         {QStringLiteral("Pais"), QString()}},
        {"no presentation date", [](SepaRequest& r) { r.date = QDate(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SepaRequest r = sepaRequest();
        r.invoices = {sepaInvoice(QStringLiteral("24F0000001"), kMay1, 10),
                      sepaInvoice(QStringLiteral("24F0000002"), kMay1, 20)};
        c.change(r);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        // The buffer starts empty, so any byte found after a refusal was written before the checks
        // ended.
        buffer.open(QIODevice::WriteOnly);
        Result<SepaFileSummary> written = writeSepaDirectDebit(r, buffer);
        ASSERT_FALSE(written.ok());
        EXPECT_TRUE(bytes.isEmpty()) << "nothing is written before the check";
        EXPECT_FALSE(written.error().text.isEmpty());
        // Cases with empty args check only that an error text is given.
        if (!c.args.isEmpty())
            EXPECT_EQ(written.error().args, c.args);
    }
}

TEST(SepaWriter, WritesTheFileAtomically)
{
    // An existing file must survive a refused write and be replaced whole by a successful one.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SEPA19.xml"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous remittance");
    }
    auto contents = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    SepaRequest r = sepaRequest();
    // No invoices are selected, so the request is refused.
    Result<SepaFileSummary> refused = writeSepaDirectDebitFile(r, path); // nothing selected
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(contents(), QByteArray("previous remittance"));
    // Hidden is included so a dot-named leftover would also count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("SEPA19.xml")})
        << "no temporary file is left behind";

    // Two dates give two blocks; 10 + 5 gives 1500 cents.
    r.invoices = {sepaInvoice(QStringLiteral("24F0000001"), kMay1, 10), sepaInvoice(QStringLiteral("24F0000002"), kMay3, 5)};
    Result<SepaFileSummary> written = writeSepaDirectDebitFile(r, path);
    ASSERT_OK(written);
    EXPECT_EQ(written->transactions, 2);
    EXPECT_EQ(written->paymentBlocks, 2);
    EXPECT_EQ(written->totalCents, 1500);
    // The file holds exactly what the in-memory writer produces for the same request.
    EXPECT_EQ(contents(), bytesOf(r));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A path whose folder does not exist is refused.
    EXPECT_FALSE(writeSepaDirectDebitFile(r, dir.filePath(QStringLiteral("missing/SEPA19.xml"))).ok());
}

namespace {
// A device that takes `room` bytes and then fails, as a full disk does.
class FullDevice : public QIODevice {
public:
    // Opens itself for writing so the writer can use it at once.
    explicit FullDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }
    qint64 written = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // A chunk that would cross the room is refused whole, so earlier chunks stay written and the
    // failure comes part way through.
    qint64 writeData(const char*, qint64 len) override
    {
        if (written + len > m_room) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        written += len;
        return len;
    }

private:
    qint64 m_room;
};
} // namespace

TEST(SepaWriter, ReportsAFailingWrite)
{
    SepaRequest r = sepaRequest();
    // 3000 invoices, 100 per date, give 30 blocks; numbers are zero-padded to seven digits.
    for (int i = 0; i < 3000; ++i) // a few megabytes: several pieces are handed over
        r.invoices << sepaInvoice(QStringLiteral("24F%1").arg(i, 7, 10, QLatin1Char('0')), kMay1.addDays(i / 100), 1);
    // 1 MiB of room, less than the file, so some pieces are accepted before the failure.
    FullDevice device(1 << 20);
    Result<SepaFileSummary> written = writeSepaDirectDebit(r, device);
    ASSERT_FALSE(written.ok());
    // The device's error string must reach the error detail.
    EXPECT_TRUE(written.error().detail.contains(QStringLiteral("No space"))) << written.error().message().toStdString();
}

// Every file the writer makes is a valid pain.008.001.02 message: all schemes and
// sequence types, one and several invoices and dates, accents, ampersands and
// apostrophes, mandates stored or not.
TEST(SepaWriter, EveryFileValidatesAgainstTheSchema)
{
    // Two selections: one one-cent invoice, and twelve varying name, date, mandate and account.
    QList<QList<SepaInvoice>> selections;
    selections << QList<SepaInvoice>{sepaInvoice(QStringLiteral("24F0000001"), kMay1, 0.01)};
    {
        QList<SepaInvoice> several;
        const QStringList names = {QStringLiteral("Peña & Cía, S.L."), QStringLiteral("L'Àvia Ñoña"),
                                   QStringLiteral("Zürich <AG> \"Ü\""), QStringLiteral("José Ángel Núñez Çelik")};
        for (int i = 0; i < 12; ++i) {
            SepaInvoice inv = sepaInvoice(QStringLiteral("24F%1").arg(i + 1, 7, 10, QLatin1Char('0')),
                                          kMay1.addDays(i / 3), 10.0 * i + 0.05 * i + 1, names[i % names.size()]);
            // Even invoices get stored mandates with an ampersand and apostrophes, so every
            // sequence type meets stored and missing mandates.
            if (i % 2 == 0) {
                inv.mandateId = QStringLiteral("MANDATO-%1 & 'A'").arg(i);
                inv.mandateDate = QDate(2018, 1, 1 + i);
            }
            // Every third invoice uses a domestic account and no country code.
            if (i % 3 == 0) {
                inv.account = QStringLiteral("2100 0418 45 0200051332"); // a CCC: the IBAN is computed
                inv.countryCode.clear();                                  // country not in PAISES
            }
            several << inv;
        }
        selections << several;
    }
    // 4 schemes by 4 sequence types by 2 selections: 32 files.
    for (SepaScheme scheme : {SepaScheme::CORE, SepaScheme::COR1, SepaScheme::B2B, SepaScheme::Norma58})
        for (SepaSequenceType seq : {SepaSequenceType::OOFF, SepaSequenceType::FRST, SepaSequenceType::RCUR,
                                     SepaSequenceType::FNAL})
            for (const QList<SepaInvoice>& selection : selections) {
                SCOPED_TRACE(schemeName(scheme).toStdString() + " " + sequenceTypeCode(seq).toStdString() + " "
                             + std::to_string(selection.size()));
                SepaRequest r = sepaRequest(scheme, seq);
                r.presenterName = QStringLiteral("PEÑA & CÍA 'LA ÚNICA' <S.L.>");
                r.invoices = selection;
                bool skipped = false;
                const QString errors = schemaErrors(bytesOf(r), &skipped);
                // GTEST_SKIP ends the whole test at the first combination when xmllint is missing.
                if (skipped)
                    GTEST_SKIP() << "xmllint or pain.008.001.02.xsd not available";
                EXPECT_EQ(errors, QString());
            }
}
