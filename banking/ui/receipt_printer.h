#pragma once
// Runs the receipt report (INFORMES/16.fr3) with the settings record as its first
// dataset and one receipt as its second: in the preview window, or on the printer.
//
// One printer serves a whole run of receipts: the printer dialog, when offered, sets
// it up for the first receipt and the later ones go to the printer and with the
// settings chosen there. Cancelling that dialog prints nothing.

#include "data/result.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QPrinter;

namespace velmora {
class DataModuleMain;
namespace recordset {
class Query;
class RecordSet;
} // namespace recordset
} // namespace velmora

namespace velmora::banking::ui {

// Whether the company previews what it prints (configuracion.NoVistaPrevia not set).
bool companyPreviews(DataModuleMain& dm);

class ReceiptPrinter {
public:
    ReceiptPrinter(DataModuleMain& dm, QWidget* parent);
    ~ReceiptPrinter();

    enum class Outcome { Done, Cancelled };

    // A missing template is "No existe el informe seleccionado.".
    Result<Outcome> run(recordset::RecordSet& receipt, bool preview, bool printDialog);

private:
    Status openSettings();

    DataModuleMain& m_dm;
    QPointer<QWidget> m_parent;
    std::unique_ptr<recordset::Query> m_settings;
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace velmora::banking::ui
