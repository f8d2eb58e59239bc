#include "banking/sepa_writer.h"

#include "banking/sepa_templates.h"
#include "banking/sepa_values.h"
#include "data/banking/bank_text.h"
#include "data/banking/iban.h"
#include "data/localization/shown_text.h"

#include <QBuffer>
#include <QFileDevice>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace velmora::banking {
namespace {

const QString kBadRequestValue = VTEXT("Los datos de la remesa SEPA no son válidos (%1: '%2').");
const QString kBadInvoiceValue = VTEXT("La factura %1 no se puede incluir en el archivo SEPA (%2: '%3').");

Error badRequestValue(const QString& element, const QString& value, const QString& detail = {})
{
    return Error(kBadRequestValue, {element, value}, detail);
}

Error badInvoiceValue(const SepaInvoice& invoice, const QString& element, const QString& value,
                      const QString& detail = {})
{
    return Error(kBadInvoiceValue, {invoice.number, element, value}, detail);
}

QByteArray utf8(const QString& s) { return s.toUtf8(); }

// Whether RemoveSpanishChars would change `text` (most invoice numbers and many names
// come through untouched, and a file may hold a million of them).
bool needsBankCleaning(const QString& text)
{
    static const QString changed = QStringLiteral("ñÑçÇáéíóúÁÉÍÓÚàèìòùÀÈÌÒÙªº");
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        switch (c.unicode()) {
        case u'*': case u'&': case u'<': case u'>': case u'"': case u'\'':
            return true;
        default:
            return c.unicode() >= 0x80 && changed.contains(c);
        }
    });
}

bool needsEscaping(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == QLatin1Char('&') || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('"')
            || c == QLatin1Char('\'');
    });
}

// A name or free text as the file carries it: cleaned for bank files (RemoveSpanishChars
// also escapes the XML specials) and cut without splitting an entity.
QString bankText(const QString& text, int length)
{
    const QString valid = withoutXmlInvalidChars(text);
    return cutEscaped(needsBankCleaning(valid) ? RemoveSpanishChars(valid) : valid, length);
}

// A value the program writes as it is stored (invoice number, mandate reference).
QString plainText(const QString& text, int length)
{
    const QString cut = qSEPALen(withoutXmlInvalidChars(text), length);
    return needsEscaping(cut) ? xmlEscaped(cut) : cut;
}

// The schema's IBAN format, and the ISO 13616 check digits: an account typed wrong is
// refused here rather than by the bank days later.
bool acceptedIBAN(const QString& iban)
{
    if (!isSchemaIBAN(iban))
        return false;
    const Result<bool> valid = qValidateIBAN(iban);
    return valid.ok() && *valid;
}

// "yyyy-MM-dd", without the calendar machinery of QDate::toString (once per invoice).
QByteArray isoDateBytes(const QDate& date)
{
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    return QByteArray(text, n);
}

QString isoDate(const QDate& date) { return QString::fromLatin1(isoDateBytes(date)); }

// amountText() for the checked, positive amounts of the transactions.
QByteArray amountBytes(qint64 cents)
{
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(cents / 100),
                                static_cast<long long>(cents % 100));
    return QByteArray(text, n);
}

// Everything the file says about the creditor and the message, worked out once.
struct Creditor {
    QString name;        // cleaned presenter name, cut to 70
    QString identifier;  // SEPA creditor identifier, cut to 35
    QString iban;        // cut to 35
    QString bic;         // uncut
    QString schemeCode;  // written in every block's local instrument
    QString messageId;
    QString creationDateTime;
    qint64 seconds = 0;  // the clock reading of the identifiers
    QDateTime now;
    QString nowText;     // "yyyy-MM-ddThh:mm:ss", for the generated mandate references
};

Result<Creditor> creditorOf(const SepaRequest& r)
{
    Creditor c;
    c.now = r.now.isValid() ? r.now.toLocalTime() : QDateTime::currentDateTime();
    c.seconds = localSecondsSinceEpoch(c.now);
    c.nowText = c.now.toString(QStringLiteral("yyyy-MM-dd'T'hh:mm:ss"));

    // The dialog's entry decides the Norma 58 variant: the same message, scheme CORE,
    // identifier prefixed "FSDD". A scheme field left at "Norma 58" with another entry
    // still writes CORE: no bank knows a local instrument called "Norma 58".
    const bool norma58 = r.filterEntry == SepaFilterEntry::Norma58;
    const SepaScheme scheme = norma58 || r.scheme == SepaScheme::Norma58 ? SepaScheme::CORE : r.scheme;
    c.schemeCode = schemeName(scheme);
    c.messageId = qSEPALen((norma58 ? QStringLiteral("FSDD") : QString()) + QString::number(c.seconds), 35);

    if (!r.date.isValid())
        return badRequestValue(QStringLiteral("CreDtTm"), r.date.toString());
    // The presentation date at midnight, to the second.
    c.creationDateTime = isoDate(r.date) + QStringLiteral("T00:00:00");

    c.name = bankText(r.presenterName, 70);
    if (c.name.isEmpty())
        return badRequestValue(QStringLiteral("Nm"), r.presenterName);

    const QString country = r.companyCountry;
    if (country.size() != 2 || !country[0].isUpper() || !country[1].isUpper())
        return badRequestValue(QStringLiteral("Pais"), country);
    if (RemoveEspecialChars(r.presenterNIF).isEmpty())
        return badRequestValue(QStringLiteral("NIF"), r.presenterNIF);
    Result<QString> identifier = qSEPABIC(r.presenterNIF, country, r.presenterSuffix);
    if (!identifier)
        return badRequestValue(QStringLiteral("NIF"), r.presenterNIF, identifier.error().message());
    c.identifier = plainText(*identifier, 35);

    Result<QString> iban = qSEPAIBAN(r.iban, country);
    if (!iban)
        return badRequestValue(QStringLiteral("IBAN"), r.iban, iban.error().message());
    c.iban = qSEPALen(*iban, 35);
    if (!acceptedIBAN(c.iban))
        return badRequestValue(QStringLiteral("IBAN"), r.iban);

    c.bic = r.creditorBIC;
    if (!isSchemaBIC(c.bic))
        return badRequestValue(QStringLiteral("BIC"), r.creditorBIC);
    return c;
}

// What the check of an invoice works out that the writing needs again.
struct CheckedInvoice {
    qint64 cents = 0;
    QByteArray iban;
};

// Whether bankText() of `text` leaves anything: RemoveSpanishChars only drops "*", and
// every other character it keeps or replaces by something.
bool hasBankText(const QString& text)
{
    const QString kept = withoutXmlInvalidChars(text);
    return std::any_of(kept.cbegin(), kept.cend(), [](QChar c) { return c != QLatin1Char('*'); });
}

// The stored mandate for a debit of a series, when the customer has one; otherwise the
// customer code and the time of writing (always so for a one-off debit).
QString mandateIdOf(const SepaRequest& r, const Creditor& c, const SepaInvoice& inv)
{
    if (r.sequenceType != SepaSequenceType::OOFF && !inv.mandateId.isEmpty())
        return inv.mandateId;
    return inv.customerId + c.nowText;
}

QDate signatureDateOf(const SepaRequest& r, const SepaInvoice& inv)
{
    if (r.sequenceType != SepaSequenceType::OOFF && inv.mandateDate.isValid())
        return inv.mandateDate;
    return inv.date;
}

// Everything about one invoice that the schema or the banks could refuse.
Status checkInvoice(const SepaRequest& r, const Creditor& c, const SepaInvoice& inv, CheckedInvoice* checked)
{
    if (!inv.date.isValid())
        return badInvoiceValue(inv, QStringLiteral("ReqdColltnDt"), QString());
    if (withoutXmlInvalidChars(inv.number).isEmpty())
        return badInvoiceValue(inv, QStringLiteral("EndToEndId"), inv.number);

    const std::optional<qint64> amount = amountCents(inv.total);
    if (!amount || *amount < kMinDebitCents || *amount > kMaxDebitCents)
        return badInvoiceValue(inv, QStringLiteral("InstdAmt"), QString::number(inv.total, 'f', 2));
    checked->cents = *amount;

    const QString mandateId = mandateIdOf(r, c, inv);
    if (withoutXmlInvalidChars(mandateId).isEmpty())
        return badInvoiceValue(inv, QStringLiteral("MndtId"), mandateId);
    if (!isSchemaBIC(qSEPALen(inv.bic, 11)))
        return badInvoiceValue(inv, QStringLiteral("BIC"), inv.bic);
    if (!hasBankText(inv.name))
        return badInvoiceValue(inv, QStringLiteral("Nm"), inv.name);

    // A customer whose country is not in PAISES is taken to be in the company's.
    const QString country = inv.countryCode.isEmpty() ? r.companyCountry : inv.countryCode;
    Result<QString> iban = qSEPAIBAN(inv.account, country);
    if (!iban)
        return badInvoiceValue(inv, QStringLiteral("IBAN"), inv.account, iban.error().message());
    const QString debtorIban = qSEPALen(*iban, 34);
    if (!acceptedIBAN(debtorIban))
        return badInvoiceValue(inv, QStringLiteral("IBAN"), inv.account);
    checked->iban = debtorIban.toLatin1();
    return Status::success();
}

// Debtor names as the file writes them. A customer's name comes back with every one of
// its invoices, and cleaning it is the dearest step of a transaction.
class NameCache {
public:
    const QByteArray& operator()(const QString& name)
    {
        auto it = m_names.constFind(name);
        if (it != m_names.cend())
            return *it;
        if (m_names.size() >= kLimit)
            m_names.clear();
        return *m_names.insert(name, bankText(name, 70).toUtf8());
    }

private:
    static constexpr qsizetype kLimit = 1 << 16;
    QHash<QString, QByteArray> m_names;
};

// The values of one transaction block, of an invoice that passed checkInvoice().
void transactionValues(const SepaRequest& r, const Creditor& c, const SepaInvoice& inv,
                       const CheckedInvoice& checked, NameCache& names, SepaSlotValues& v)
{
    v[size_t(SepaSlot::EndToEndId)] = utf8(plainText(inv.number, 35));
    v[size_t(SepaSlot::InstdAmt)] = amountBytes(checked.cents);
    v[size_t(SepaSlot::MndtId)] = utf8(plainText(mandateIdOf(r, c, inv), 35));
    v[size_t(SepaSlot::DtOfSgntr)] = isoDateBytes(signatureDateOf(r, inv));
    v[size_t(SepaSlot::BIC)] = qSEPALen(inv.bic, 11).toLatin1();
    v[size_t(SepaSlot::Nm)] = names(inv.name);
    v[size_t(SepaSlot::Ustrd)] = utf8(bankText(inv.number.toUpper(), 140));
    v[size_t(SepaSlot::IBAN)] = checked.iban;
}

// A run of invoices with the same date: one payment-information block.
struct Block {
    qsizetype first = 0;
    qsizetype count = 0;
    qint64 cents = 0;
};

struct Plan {
    Creditor creditor;
    std::vector<Block> blocks;
    std::vector<CheckedInvoice> invoices;
    qint64 cents = 0;
};

// Checks every value and adds up the blocks, so that the totals are known before the
// header is written and a refused value stops the run before the first byte.
Result<Plan> plan(const SepaRequest& r)
{
    if (r.invoices.isEmpty())
        return Error(VTEXT("No hay ninguna factura seleccionada; no se ha creado el archivo SEPA."));
    Result<Creditor> creditor = creditorOf(r);
    if (!creditor)
        return creditor.error();
    Plan p{std::move(creditor).value(), {}, {}, 0};
    p.invoices.resize(size_t(r.invoices.size()));
    QDate previous;
    for (qsizetype i = 0; i < r.invoices.size(); ++i) {
        const SepaInvoice& inv = r.invoices[i];
        if (Status s = checkInvoice(r, p.creditor, inv, &p.invoices[size_t(i)]); !s)
            return s.error();
        const qint64 cents = p.invoices[size_t(i)].cents;
        if (p.blocks.empty() || inv.date != previous)
            p.blocks.push_back({i, 0, 0});
        previous = inv.date;
        p.blocks.back().count += 1;
        p.blocks.back().cents += cents;
        p.cents += cents;
    }
    return p;
}

const SepaTemplate& headerTemplate()
{
    static const SepaTemplate t(groupHeaderTemplate());
    return t;
}

const SepaTemplate& transactionBlock()
{
    static const SepaTemplate t(transactionTemplate());
    return t;
}

const SepaTemplate& closingLines()
{
    static const SepaTemplate t(closingTemplate());
    return t;
}

// The payment-information template with its local instrument naming the scheme: the
// rewrite of every "<Cd>CORE</Cd>" of the file, done where the only ones are (values
// are escaped, so none of them can hold that text).
SepaTemplate paymentBlock(const QString& schemeCode)
{
    QStringList lines = paymentInformationTemplate();
    for (QString& line : lines)
        line.replace(QStringLiteral("<Cd>CORE</Cd>"), QStringLiteral("<Cd>") + schemeCode + QStringLiteral("</Cd>"));
    return SepaTemplate(lines);
}

// Buffers the output and hands it to the device in large pieces.
class Output {
public:
    explicit Output(QIODevice& device) : m_device(device) { m_buffer.reserve(kChunk + 4096); }
    QByteArray& buffer() { return m_buffer; }
    bool flushIfFull() { return m_buffer.size() < kChunk || flush(); }
    bool flush()
    {
        const bool ok = m_device.write(m_buffer) == m_buffer.size();
        m_buffer.resize(0); // keeps the allocation for the next piece
        return ok;
    }

private:
    static constexpr qsizetype kChunk = 1 << 20;
    QIODevice& m_device;
    QByteArray m_buffer;
};

} // namespace

bool isRefusedRequestValue(const Error& error) { return error.text == kBadRequestValue && error.args.size() == 2; }
bool isRefusedInvoiceValue(const Error& error) { return error.text == kBadInvoiceValue && error.args.size() == 3; }

Result<SepaFileSummary> writeSepaDirectDebit(const SepaRequest& r, QIODevice& device)
{
    Result<Plan> planned = plan(r);
    if (!planned)
        return planned.error();
    const Plan& p = *planned;
    const Creditor& c = p.creditor;
    const SepaTemplate payment = paymentBlock(c.schemeCode);
    auto writeFailed = [&] {
        const auto* file = qobject_cast<const QFileDevice*>(&device);
        return Error(VTEXT("No se puede escribir el archivo %1."), {file ? file->fileName() : QString()},
                     device.errorString());
    };

    Output out(device);
    SepaSlotValues header;
    header[size_t(SepaSlot::MsgId)] = utf8(c.messageId);
    header[size_t(SepaSlot::CreDtTm)] = utf8(c.creationDateTime);
    header[size_t(SepaSlot::NbOfTxs)] = utf8(qSEPALen(QString::number(r.invoices.size()), 35));
    header[size_t(SepaSlot::CtrlSum)] = utf8(qSEPALen(amountText(p.cents), 35));
    header[size_t(SepaSlot::Nm)] = utf8(c.name);
    header[size_t(SepaSlot::Id)] = utf8(c.identifier);
    headerTemplate().render(out.buffer(), header);

    SepaSlotValues block;
    block[size_t(SepaSlot::SeqTp)] = utf8(sequenceTypeCode(r.sequenceType));
    block[size_t(SepaSlot::Nm)] = utf8(c.name);
    block[size_t(SepaSlot::IBAN)] = utf8(c.iban);
    block[size_t(SepaSlot::Id)] = utf8(c.identifier);
    block[size_t(SepaSlot::BIC)] = utf8(c.bic);
    static const QByteArray closeBlock = QByteArray("</PmtInf>") + kLineEnd;
    SepaSlotValues transaction;
    NameCache names;

    for (const Block& b : p.blocks) {
        const SepaInvoice& first = r.invoices[b.first];
        // The clock reading plus the first invoice's place in the selection (from 1)
        // keeps the blocks of one file apart.
        block[size_t(SepaSlot::PmtInfId)] = utf8(qSEPALen(QString::number(c.seconds + b.first + 1), 35));
        block[size_t(SepaSlot::NbOfTxsPI)] = utf8(qSEPALen(QString::number(b.count), 35));
        block[size_t(SepaSlot::CtrlSumPI)] = utf8(qSEPALen(amountText(b.cents), 35));
        block[size_t(SepaSlot::ReqdColltnDt)] = utf8(isoDate(first.date));
        payment.render(out.buffer(), block);
        for (qsizetype i = b.first; i < b.first + b.count; ++i) {
            transactionValues(r, c, r.invoices[i], p.invoices[size_t(i)], names, transaction);
            transactionBlock().render(out.buffer(), transaction);
            if (!out.flushIfFull())
                return writeFailed();
        }
        out.buffer() += closeBlock;
    }
    closingLines().render(out.buffer(), {});
    if (!out.flush())
        return writeFailed();

    SepaFileSummary summary;
    summary.transactions = int(r.invoices.size());
    summary.paymentBlocks = int(p.blocks.size());
    summary.totalCents = p.cents;
    summary.messageId = c.messageId;
    return summary;
}

Result<SepaFileSummary> writeSepaDirectDebitFile(const SepaRequest& request, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Error(VTEXT("No se puede crear el archivo %1."), {path}, file.errorString());
    Result<SepaFileSummary> written = writeSepaDirectDebit(request, file);
    if (!written) {
        file.cancelWriting();
        return written.error();
    }
    if (!file.commit())
        return Error(VTEXT("No se puede escribir el archivo %1."), {path}, file.errorString());
    return written;
}

Result<QByteArray> sepaDirectDebitBytes(const SepaRequest& request)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Result<SepaFileSummary> written = writeSepaDirectDebit(request, buffer);
    if (!written)
        return written.error();
    buffer.close();
    return bytes;
}

} // namespace velmora::banking
