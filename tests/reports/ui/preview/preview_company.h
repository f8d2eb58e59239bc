#pragma once
// A demo company in a temporary data folder for the window tests: its data module
// connected, translations open, the shipped models installed for "Español" and
// INFORMES filled from their defaults. One QApplication for the whole program.

#include "data/data_module.h"
#include "data/recordset/query.h"
#include "reports/document_datasets.h"
#include "reports/report_service.h"
#include "reports/ui/form_preview.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace velmora::test {

QApplication& widgetApp();

struct PreviewCompany {
    QTemporaryDir dir;
    DataModuleMain dm;
    std::unique_ptr<recordset::Query> settings;
    reports::DocumentDatasets invoice;
    QString invoiceKey;
    QString customerName;

    PreviewCompany();
    QString path(const QString& relative) const;
    // The first sales invoice, lengthened by `extraLines` lines "Línea adicional número n".
    void openInvoice(int extraLines);
    QList<recordset::RecordSet*> datasets() const;
    // A preview of `templateFile` built on the invoice, as the registered handler opens
    // it, with every dialog answered by the test (messages collected in `messages`).
    std::unique_ptr<reports::ui::TFormPreview> openPreview(const QString& templateFile, QStringList* messages);
};

QByteArray readAll(const QString& file);

} // namespace velmora::test
