#pragma once
// The four fixed texts a direct-debit file is made of: the group header, the payment
// information block (left open: the writer closes it), the transaction block and the
// closing lines. Placeholders are the words between underscores ("_MsgId_").
//
// A template is split once into literal runs and placeholder slots, and a block is
// written by appending the runs and the slot values in order. Values are therefore
// never searched for placeholders: a customer called "_Id_" stays "_Id_", and the cost
// of a file grows with its length only.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace velmora::banking {

enum class SepaSlot {
    MsgId, CreDtTm, NbOfTxs, CtrlSum, Nm, Id,                            // group header
    PmtInfId, NbOfTxsPI, CtrlSumPI, SeqTp, ReqdColltnDt, IBAN, BIC,      // payment information
    EndToEndId, InstdAmt, MndtId, DtOfSgntr, Ustrd,                      // transaction
    Count
};

// The placeholder's word: "MsgId" for SepaSlot::MsgId.
QString slotName(SepaSlot slot);

// Values of the slots, UTF-8, already escaped for XML.
using SepaSlotValues = std::array<QByteArray, size_t(SepaSlot::Count)>;

// Lines as the file holds them, before the placeholders are filled.
QStringList groupHeaderTemplate();
QStringList paymentInformationTemplate();
QStringList transactionTemplate();
QStringList closingTemplate();

// Every line of a file ends with carriage return and line feed.
inline constexpr char kLineEnd[] = "\r\n";

class SepaTemplate {
public:
    // Splits `lines` (each ended by kLineEnd) into runs and slots. A word between
    // underscores that names no slot is kept as text.
    explicit SepaTemplate(const QStringList& lines);

    // Appends the block to `out` with each slot replaced by its value.
    void render(QByteArray& out, const SepaSlotValues& values) const;

    // The slots the template holds, in order of appearance.
    QList<SepaSlot> placeholders() const;

private:
    struct Piece {
        QByteArray text;   // literal run, when slot < 0
        int slot = -1;
    };
    QList<Piece> m_pieces;
};

} // namespace velmora::banking
