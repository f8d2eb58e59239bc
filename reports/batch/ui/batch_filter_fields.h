#pragma once
// The filter fields both batch windows share: initial and final date (left empty with
// the blank value at the start of the calendar), the number range "Desde:" / "Hasta:"
// and the name, each with an optional "..." picker that opens the list window of the
// documents or of their parties.

#include "reports/batch/batch_filter.h"

#include <QWidget>

#include <functional>

class QDateEdit;
class QLineEdit;
class QToolButton;

namespace velmora {
class DataModuleMain;
}

namespace velmora::reports::ui {

// A shown text of the batch windows in the user's language; a caption keeps its colon.
QString batchText(const DataModuleMain& dm, const QString& text);

class BatchFilterFields : public QWidget {
    Q_OBJECT
public:
    BatchFilterFields(DataModuleMain& dm, bool withPickers, QWidget* parent = nullptr);

    // The kind the pickers open lists of.
    void setKind(BatchKind kind) { m_kind = kind; }
    void setDates(const QDate& from, const QDate& to);
    // The fields into `filter` (the kind and paid state are the window's).
    void fill(BatchFilter& filter) const;

    QDateEdit* DateEditDesde = nullptr;
    QDateEdit* DateEditHasta = nullptr;
    QLineEdit* EditDesde = nullptr;
    QLineEdit* EditHasta = nullptr;
    QLineEdit* EditNombre = nullptr;
    QToolButton* ButtonBuscarDesde = nullptr;
    QToolButton* ButtonBuscarHasta = nullptr;
    QToolButton* ButtonBuscar = nullptr;

Q_SIGNALS:
    void changed();

private:
    // Opens `listClass` as a modal picker and writes the chosen record's `column` in `target`.
    void pick(const QString& listClass, const QString& column, QLineEdit* target);
    QString tr_(const QString& text) const;

    DataModuleMain& m_dm;
    BatchKind m_kind = BatchKind::SalesInvoices;
};

} // namespace velmora::reports::ui
