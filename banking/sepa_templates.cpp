/*
 * Holds the four line lists of a pain.008.001.02 direct-debit file and compiles each into a
 * SepaTemplate made of literal UTF-8 runs and slot indexes. Placeholder words are resolved through
 * slotName, whose table follows the SepaSlot order. render fills each slot from a SepaSlotValues
 * array indexed by slot, with one array per template kind. The header leaves Document and
 * CstmrDrctDbtInitn open until the closing lines end them.
 */
#include "banking/sepa_templates.h"

#include <QRegularExpression>

namespace velmora::banking {

QString slotName(SepaSlot slot)
{
    // The array is indexed by the slot's integer value, so entries must keep the enum's order; the
    // static_assert catches a count mismatch but not two swapped names.
    static const char* const names[] = {
        "MsgId", "CreDtTm", "NbOfTxs", "CtrlSum", "Nm", "Id",
        "PmtInfId", "NbOfTxsPI", "CtrlSumPI", "SeqTp", "ReqdColltnDt", "IBAN", "BIC",
        "EndToEndId", "InstdAmt", "MndtId", "DtOfSgntr", "Ustrd"};
    static_assert(std::size(names) == size_t(SepaSlot::Count));
    return QString::fromLatin1(names[int(slot)]);
}

QStringList groupHeaderTemplate()
{
    // The final empty string becomes a bare CR LF line, since the constructor appends kLineEnd to
    // every line.
    return {
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
        QStringLiteral("<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.008.001.02\" "
                       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       "xsi:schemaLocation=\"urn:iso:std:iso:20022:tech:xsd:pain.008.001.02 pain.008.001.02.xsd\">"),
        QStringLiteral("<CstmrDrctDbtInitn>"),
        QStringLiteral("<GrpHdr>"),
        QStringLiteral("<MsgId>_MsgId_</MsgId>"),
        QStringLiteral("<CreDtTm>_CreDtTm_</CreDtTm>"),
        QStringLiteral("<NbOfTxs>_NbOfTxs_</NbOfTxs>"),
        QStringLiteral("<CtrlSum>_CtrlSum_</CtrlSum>"),
        QStringLiteral("<InitgPty>"),
        QStringLiteral("<Nm>_Nm_</Nm>"),
        QStringLiteral("<Id>"),
        QStringLiteral("      <OrgId>"),
        QStringLiteral("        <Othr>"),
        QStringLiteral("          <Id>_Id_</Id>"),
        QStringLiteral("        </Othr>"),
        QStringLiteral("      </OrgId>"),
        QStringLiteral("    </Id>"),
        QStringLiteral("</InitgPty>"),
        QStringLiteral("</GrpHdr>"),
        QString(),
    };
}

QStringList paymentInformationTemplate()
{
    // The counts use _NbOfTxsPI_ and _CtrlSumPI_ so they get slots of their own, apart from the
    // header's NbOfTxs and CtrlSum. Nm, Id, IBAN and BIC reuse slots of the other templates, but
    // each render takes its own values array, so creditor and debtor values do not mix. The
    // local-instrument line must stay "<Cd>CORE</Cd>" word for word, since the writer replaces
    // that exact text with the scheme code.
    return {
        QStringLiteral("<PmtInf><!-- Here starts the payment information block -->"),
        QStringLiteral("<PmtInfId>_PmtInfId_</PmtInfId>"),
        QStringLiteral("<PmtMtd>DD</PmtMtd><!-- DD indicates that it is a Direct Debit Transaction -->"),
        QStringLiteral("<NbOfTxs>_NbOfTxsPI_</NbOfTxs>"),
        QStringLiteral("<CtrlSum>_CtrlSumPI_</CtrlSum>"),
        QStringLiteral("<PmtTpInf>"),
        QStringLiteral("<SvcLvl>"),
        QStringLiteral("<Cd>SEPA</Cd><!-- Uses the SEPA Scheme -->"),
        QStringLiteral("</SvcLvl>"),
        QStringLiteral("<LclInstrm>"),
        QStringLiteral("<Cd>CORE</Cd><!-- Specifies if this is a CORE or B2B transaction -->"),
        QStringLiteral("</LclInstrm>"),
        QStringLiteral("<SeqTp>_SeqTp_</SeqTp><!-- Indicates if this is a first, recurring, final or one-off transaction -->"),
        QStringLiteral("</PmtTpInf>"),
        QStringLiteral("<ReqdColltnDt>_ReqdColltnDt_</ReqdColltnDt><!-- Transaction date (due date) -->"),
        QStringLiteral("<Cdtr>"),
        QStringLiteral("<Nm>_Nm_</Nm><!-- Creditor's name -->"),
        QStringLiteral("</Cdtr>"),
        QStringLiteral("<CdtrAcct>"),
        QStringLiteral("<Id>"),
        QStringLiteral("<IBAN>_IBAN_</IBAN><!-- Creditor's account in IBAN format -->"),
        QStringLiteral("</Id>"),
        QStringLiteral("</CdtrAcct>"),
        QStringLiteral("<CdtrAgt>"),
        QStringLiteral("<FinInstnId>"),
        QStringLiteral("<BIC>_BIC_</BIC><!-- Creditor's bank BIC -->"),
        QStringLiteral("</FinInstnId>"),
        QStringLiteral("</CdtrAgt>"),
        QStringLiteral("<ChrgBr>SLEV</ChrgBr>"),
        QStringLiteral("<CdtrSchmeId>"),
        QStringLiteral("<Id>"),
        QStringLiteral("<PrvtId>"),
        QStringLiteral("<Othr>"),
        QStringLiteral("<Id>_Id_</Id><!-- The SEPA Creditor Identifer -->"),
        QStringLiteral("<SchmeNm>"),
        QStringLiteral("<Prtry>SEPA</Prtry>"),
        QStringLiteral("</SchmeNm>"),
        QStringLiteral("</Othr>"),
        QStringLiteral("</PrvtId>"),
        QStringLiteral("</Id> "),
        QStringLiteral("</CdtrSchmeId>"),
    };
}

QStringList transactionTemplate()
{
    return {
        QStringLiteral("<DrctDbtTxInf><!-- Here starts the section with the direct debit transaction information -->"),
        QStringLiteral("<PmtId>"),
        QStringLiteral("<EndToEndId>_EndToEndId_</EndToEndId><!-- A unique identification of this specific transaction -->"),
        QStringLiteral("</PmtId>"),
        QStringLiteral("<InstdAmt Ccy=\"EUR\">_InstdAmt_</InstdAmt><!-- Amount that will be collected -->"),
        QStringLiteral("<DrctDbtTx>"),
        QStringLiteral("<MndtRltdInf>"),
        QStringLiteral("<MndtId>_MndtId_</MndtId><!-- Mandate identification -->"),
        QStringLiteral("<DtOfSgntr>_DtOfSgntr_</DtOfSgntr><!-- Date when debtor has signed the mandate -->"),
        QStringLiteral("</MndtRltdInf>"),
        QStringLiteral("</DrctDbtTx>"),
        QStringLiteral("<DbtrAgt>"),
        QStringLiteral("<FinInstnId>"),
        QStringLiteral("<BIC>_BIC_</BIC>"),
        QStringLiteral("</FinInstnId>"),
        QStringLiteral("</DbtrAgt>"),
        QStringLiteral("<Dbtr>"),
        QStringLiteral("<Nm>_Nm_</Nm><!-- Debtor's name -->"),
        QStringLiteral("</Dbtr>"),
        QStringLiteral("<DbtrAcct>"),
        QStringLiteral("<Id>"),
        QStringLiteral("<IBAN>_IBAN_</IBAN><!-- Debtor's account in IBAN format -->"),
        QStringLiteral("</Id>"),
        QStringLiteral("</DbtrAcct>"),
        QStringLiteral("<RmtInf>"),
        QStringLiteral("<Ustrd>_Ustrd_</Ustrd><!-- Unstructured remittance information -->"),
        QStringLiteral("</RmtInf>"),
        QStringLiteral("</DrctDbtTxInf>"),
    };
}

QStringList closingTemplate()
{
    // The leading empty string writes a blank line before the closing tags.
    return {QString(), QStringLiteral("</CstmrDrctDbtInitn>"), QStringLiteral("</Document>")};
}

SepaTemplate::SepaTemplate(const QStringList& lines)
{
    // Built once and shared by all templates. A word with anything other than ASCII letters and
    // digits between the underscores stays plain text.
    static const QRegularExpression placeholder(QStringLiteral("_([A-Za-z0-9]+)_"));
    QString literal;
    // The literal spans lines, so consecutive lines without placeholders become one piece.
    auto flush = [&] {
        if (!literal.isEmpty())
            m_pieces.append({literal.toUtf8(), -1});
        literal.clear();
    };
    for (const QString& line : lines) {
        qsizetype pos = 0;
        auto it = placeholder.globalMatch(line);
        while (it.hasNext()) {
            const auto m = it.next();
            int slot = -1;
            for (int s = 0; s < int(SepaSlot::Count); ++s)
                if (slotName(SepaSlot(s)) == m.captured(1))
                    slot = s;
            // An unknown word leaves pos where it was, so its text, underscores included, joins
            // the literal through the next mid().
            if (slot < 0)
                continue;
            // Example: in "<MsgId>_MsgId_</MsgId>" the capture starts at 7, so "<MsgId>" ends the
            // literal before the MsgId slot piece; pos becomes 14, and "</MsgId>" plus CR LF opens
            // the next literal.
            literal += line.mid(pos, m.capturedStart() - pos);
            flush();
            m_pieces.append({QByteArray(), slot});
            pos = m.capturedEnd();
        }
        literal += line.mid(pos);
        literal += QString::fromLatin1(kLineEnd);
    }
    // Every line ends in kLineEnd, so a non-empty list always leaves a final literal to push here.
    flush();
}

void SepaTemplate::render(QByteArray& out, const SepaSlotValues& values) const
{
    // Appends without clearing out and writes slot bytes unescaped. An empty value writes nothing,
    // which is why closingLines can render with an empty array; values of slots the template lacks
    // are ignored.
    for (const Piece& p : m_pieces)
        out += p.slot < 0 ? p.text : values[size_t(p.slot)];
}

// A slot that appears twice is listed twice.
QList<SepaSlot> SepaTemplate::placeholders() const
{
    QList<SepaSlot> list;
    for (const Piece& p : m_pieces)
        if (p.slot >= 0)
            list << SepaSlot(p.slot);
    return list;
}

} // namespace velmora::banking
