#pragma once
// "Exportar a Excel": the rows a list grid shows, under its visible columns' captions,
// written as an .xlsx workbook. The file appears complete or not at all: the workbook
// is written beside it under a temporary name and then renamed over it.

#include "data/result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace velmora::forms {

struct GridExport {
    QStringList captions;
    QList<QVariantList> rows;  // one value per caption
};

Status writeGridToXlsx(const QString& path, const GridExport& grid);

} // namespace velmora::forms
