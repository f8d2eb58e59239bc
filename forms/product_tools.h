#pragma once
// The two tools that change every product at once: new VAT rates, and a percentage
// on every price. Both recompute every product's retail price from its price, VAT and
// discount (product_prices.h), and each runs in one transaction: either every product
// (and, for the VAT, the configured rates) changes, or nothing does.

#include "data/database.h"
#include "data/result.h"

#include <QString>

#include <array>
#include <optional>

namespace velmora {
class Configuration;
}

namespace velmora::forms {

// One row of the VAT tool: products at `current` move to `replacement`, which also
// becomes the configured rate of `column`. A row missing either number is skipped.
struct VatRateChange {
    QString column;  // IVAGeneral, IVAReducido, IVASuperReducido
    std::optional<double> current;
    std::optional<double> replacement;

    bool applies() const { return current && replacement; }
};

// A rate or margin as the user types it: "2,5", "2.5", "2,5 %", "-10". Empty text is
// nullopt; anything that is not a number is an Error saying so.
Result<std::optional<double>> parsePercentText(const QString& text);

// Moves the products of each applying row to its new rate. The rows act together on
// the rates as they were before: with general 21 → 10 and reduced 10 → 4, the products
// at 21 end at 10 and those at 10 at 4. When two rows share a current rate, the first
// one counts. Then the new rates are stored in the configuration and every retail
// price is recomputed, rounded to `decimals`.
Status updateProductVat(Database& db, Configuration& cfg, const std::array<VatRateChange, 3>& rows, int decimals);

// Raises every price by `margin` percent (a negative margin lowers it), rounded to
// `decimals`, and recomputes every retail price from the new price. A margin below
// -100 % is refused: it would leave every price negative.
Status updateProductPrices(Database& db, double margin, int decimals);

} // namespace velmora::forms
