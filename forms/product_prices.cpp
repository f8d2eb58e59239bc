/*
 * Computes the two product prices and keeps them linked on a live record. The free functions turn
 * a price into a retail price through one factor and back, each result rounded with qRound.
 * ProductPriceLink listens to its data source's dataChanged, or takes typed values through
 * valueTyped, and sends both through follow(). follow() writes the other price through write(),
 * and m_writing keeps that write from coming back in as a new change.
 */
#include "forms/product_prices.h"

#include "data/banking/decimal_round.h"
#include "data/services/configuration.h"

#include <algorithm>

namespace velmora::forms {

namespace {

// What one unit of price becomes in the retail price.
double retailFactor(std::optional<double> vat, std::optional<double> discount)
{
    // For example, a discount of 10 and a VAT of 21 give 0.9 × 1.21 = 1.089, so a price of 100
    // becomes 108.9.
    return (100.0 - discount.value_or(0.0)) / 100.0 * (vat.value_or(0.0) / 100.0 + 1.0);
}

} // namespace

std::optional<double> numberOf(const QVariant& value)
{
    // Null and invalid values are both "empty"; text that does not convert, such as "abc", is
    // empty too.
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

int configuredMoneyDecimals(const Configuration& cfg)
{
    const QString column = QStringLiteral("DecimalesMoneda");
    // A closed configuration, a missing column or a blank value all give 2 decimals.
    if (!cfg.isOpen() || !cfg.has(column) || cfg.text(column).trimmed().isEmpty())
        return 2;
    // Out-of-range values are clamped rather than refused: 12 becomes 10 and −1 becomes 0.
    return std::clamp(cfg.integer(column, 2), 0, 10);
}

std::optional<double> retailPrice(std::optional<double> price, std::optional<double> vat,
                                  std::optional<double> discount, int decimals)
{
    if (!price)
        return std::nullopt;
    return qRound(*price * retailFactor(vat, discount), decimals);
}

std::optional<double> priceForRetail(double retail, std::optional<double> vat, std::optional<double> discount,
                                     int decimals)
{
    const double factor = retailFactor(vat, discount);
    // Only an exact zero factor is refused. Otherwise the division reverses retailPrice; for
    // example, 108.9 / 1.089 gives 100.
    if (factor == 0.0)
        return std::nullopt;
    return qRound(retail / factor, decimals);
}

ProductPriceLink::ProductPriceLink(std::function<int()> decimals, QObject* parent)
    : QObject(parent), m_decimals(std::move(decimals))
{
}

void ProductPriceLink::setDataSource(DataSource* source)
{
    // Dropping the old connection first means at most one source feeds the link.
    disconnect(m_link);
    m_source = source;
    if (source)
        m_link = connect(source, &DataSource::dataChanged, this, &ProductPriceLink::fieldChanged);
}

void ProductPriceLink::fieldChanged(recordset::Field* field)
{
    // A null field is a record loaded or moved: its stored prices stay as they are.
    if (!field || m_writing || !m_following)
        return;
    // No caller waits on a signal-driven change, so a refused write is reported through
    // writeFailed.
    if (Status s = follow(field->fieldName(), field->value(), false); !s.ok())
        Q_EMIT writeFailed(s.error());
}

Status ProductPriceLink::valueTyped(const QString& field, const QVariant& value)
{
    if (m_writing || !m_following)
        return Status::success();
    return follow(field, value, true);
}

std::optional<double> ProductPriceLink::current(const QString& field) const
{
    recordset::RecordSet* set = m_source ? m_source->dataSet() : nullptr;
    recordset::Field* f = set && set->active() ? set->findField(field) : nullptr;
    return f ? numberOf(f->value()) : std::nullopt;
}

Status ProductPriceLink::follow(const QString& changed, const QVariant& value, bool typing)
{
    const int decimals = m_decimals ? m_decimals() : 2;
    auto valueOf = [&](const QString& field) {
        // The changed field's new value is not in the record yet, so it is taken from `value`; the
        // other fields are read from the record.
        return field.compare(changed, Qt::CaseInsensitive) == 0 ? numberOf(value) : current(field);
    };
    if (changed.compare(kRetail, Qt::CaseInsensitive) == 0) {
        const std::optional<double> retail = numberOf(value);
        // Emptying the retail price empties the price as well.
        if (!retail)
            return write(kPrice, std::nullopt);
        if (auto price = priceForRetail(*retail, current(kVat), current(kDiscount), decimals))
            return write(kPrice, *price);
        // No price gives it: once written, the retail price goes back to the price's.
        if (typing)
            return Status::success();
        // With a factor of 0, a written retail price is replaced by what the stored price gives;
        // with a discount of 100 that is 0, whatever was typed.
        return write(kRetail, retailPrice(current(kPrice), current(kVat), current(kDiscount), decimals));
    }
    if (changed.compare(kPrice, Qt::CaseInsensitive) == 0 || changed.compare(kVat, Qt::CaseInsensitive) == 0
        || changed.compare(kDiscount, Qt::CaseInsensitive) == 0)
        return write(kRetail, retailPrice(valueOf(kPrice), valueOf(kVat), valueOf(kDiscount), decimals));
    return Status::success();
}

Status ProductPriceLink::write(const QString& field, std::optional<double> value)
{
    recordset::RecordSet* set = m_source ? m_source->dataSet() : nullptr;
    recordset::Field* f = set && set->active() ? set->findField(field) : nullptr;
    if (!f)
        return Status::success();
    const std::optional<double> now = numberOf(f->value());
    // An equal value (or both empty) is not written, so an unchanged price does not put the record
    // into edit.
    if (now == value)
        return Status::success();
    m_writing = true;
    Status s;
    // A record in Browse state must be put into edit first; if that fails, the field is not
    // touched.
    if (set->state() == recordset::DataSetState::Browse)
        s = set->edit();
    if (s.ok())
        s = value ? f->setValue(*value) : f->clear();
    // The flag is cleared whether or not the write succeeded, so later changes are followed again.
    m_writing = false;
    return s;
}

} // namespace velmora::forms
