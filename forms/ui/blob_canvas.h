#pragma once
// qBlob2Canvas: a picture kept in a binary column (configuracion.ImagenCabecera and
// the like) drawn into a picture control, which becomes visible. An empty value leaves
// the control as it is; a value that is no picture is an error and changes nothing.

#include "data/result.h"

#include <QByteArray>

class QLabel;

namespace velmora::recordset {
class Field;
}

namespace velmora::forms {

Status qBlob2Canvas(const QByteArray& blob, QLabel* picture);
Status qBlob2Canvas(const recordset::Field* field, QLabel* picture);

} // namespace velmora::forms
