#include "forms/ui/blob_canvas.h"

#include "data/localization/shown_text.h"
#include "data/recordset/field.h"

#include <QLabel>
#include <QPixmap>

namespace velmora::forms {

Status qBlob2Canvas(const QByteArray& blob, QLabel* picture)
{
    if (!picture || blob.isEmpty())
        return {};
    QPixmap pixmap;
    // Stored as JPEG; other formats a user may have pasted are read too.
    if (!pixmap.loadFromData(blob, "JPEG") && !pixmap.loadFromData(blob))
        return Error(VTEXT("La imagen no se puede leer."));
    picture->setPixmap(pixmap);
    picture->setVisible(true);
    return {};
}

Status qBlob2Canvas(const recordset::Field* field, QLabel* picture)
{
    if (!field || field->isNull())
        return {};
    return qBlob2Canvas(field->asBytes(), picture);
}

} // namespace velmora::forms
