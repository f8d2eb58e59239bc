#pragma once
// A product's two prices kept in step: the price before tax (Precio) and the retail
// price ("PVP", TOTAL) = Precio × (100 − Descuento) / 100 × (1 + IVA / 100). An empty
// discount or VAT counts as 0; both prices are rounded with qRound to the money
// decimals. The product editor, the VAT tool and the price tool all compute with
// these functions, so that a price looks the same whichever of them wrote it.

#include "data/result.h"
#include "forms/data_source.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace velmora {
class Configuration;
}

namespace velmora::forms {

// A number column's value: nullopt for NULL (and for anything that is not a number).
std::optional<double> numberOf(const QVariant& value);

// The money decimals of the company (DecimalesMoneda), 2 when empty, kept within 0..10
// as the money editors keep them.
int configuredMoneyDecimals(const Configuration& cfg);

// The retail price of `price`; empty when the price is.
std::optional<double> retailPrice(std::optional<double> price, std::optional<double> vat,
                                  std::optional<double> discount, int decimals);

// The price whose retail price is `retail`; nullopt when no price has one (a 100 %
// discount, or a VAT of −100 %, makes every retail price 0).
std::optional<double> priceForRetail(double retail, std::optional<double> vat, std::optional<double> discount,
                                     int decimals);

// Follows the product record shown by a data source: a price, VAT or discount written
// into it gives the retail price; a retail price gives the price back (or, when no
// price can give it, returns to what the price gives). Values the link writes itself
// do not come back to it, so a typed retail price stays as typed. Loading or moving
// the record changes nothing.
class ProductPriceLink : public QObject {
    Q_OBJECT
public:
    static inline const QString kPrice = QStringLiteral("Precio");
    static inline const QString kVat = QStringLiteral("IVA");
    static inline const QString kDiscount = QStringLiteral("Descuento");
    static inline const QString kRetail = QStringLiteral("TOTAL");

    // `decimals` is asked at each change, so that a changed configuration counts.
    explicit ProductPriceLink(std::function<int()> decimals, QObject* parent = nullptr);

    void setDataSource(DataSource* source);

    // Following is on while the user edits the record (the editor is shown); values
    // written otherwise, as a copy writes them field by field, stay as written.
    void setFollowing(bool on) { m_following = on; }
    bool following() const { return m_following; }

    // A value still being typed into one of the four fields (null: the field is being
    // emptied): the other price follows it at once, before the typed one is written.
    // A retail price that no price can give changes nothing until it is written.
    Status valueTyped(const QString& field, const QVariant& value);

Q_SIGNALS:
    // The record refused a value the link wrote after a field change.
    void writeFailed(const velmora::Error& error);

private:
    void fieldChanged(recordset::Field* field);
    Status follow(const QString& changed, const QVariant& value, bool typing);
    std::optional<double> current(const QString& field) const;
    Status write(const QString& field, std::optional<double> value);

    std::function<int()> m_decimals;
    QPointer<DataSource> m_source;
    QMetaObject::Connection m_link;
    bool m_writing = false;
    bool m_following = true;
};

} // namespace velmora::forms
