/*
 * Registers the four document list windows and the four document editors under their class names,
 * then installs pickInList as the record picker. Each registered factory captures the data
 * module's address and builds its window with the owner as parent. When the picker is asked for a
 * table, it maps the table to a list class, looking first in the master list descriptors and then
 * at the document kind of the table. It builds that list over the active modal widget or the
 * active window, runs it as a modal picker and returns the key of the accepted row.
 */
#include "documents/ui/register_document_windows.h"

#include "data/data_module.h"
#include "data/services/class_registry.h"
#include "documents/script_functions.h"
#include "documents/ui/document_editors.h"
#include "documents/ui/document_lists.h"
#include "forms/master_lists.h"
#include "forms/ui/qdbform_list.h"

#include <QApplication>
#include <QPointer>

namespace velmora::documents::ui {

namespace {

template <class Window>
void registerWindow(DataModuleMain& dm, const char* className)
{
    // The factory keeps the module's address, so the data module must outlive every window the
    // registry later builds. qobject_cast gives a null parent when the owner is not a widget.
    DataModuleMain* module = &dm;
    RegisterClass(QString::fromLatin1(className),
                  [module](QObject* owner) -> QObject* { return new Window(*module, qobject_cast<QWidget*>(owner)); });
}

// The list window class of a table: a master list or a document list.
QString listClassOf(const QString& table)
{
    // Master lists are checked before documents, so a table named by a descriptor never reaches
    // kindOfTable. The comparison ignores case.
    for (const forms::MasterListDescriptor& d : forms::masterListDescriptors())
        if (d.table.compare(table, Qt::CaseInsensitive) == 0)
            return d.className;
    if (auto kind = kindOfTable(table)) {
        switch (*kind) {
        case DocumentKind::Sale: return QStringLiteral("TQDBFormListIngresos");
        case DocumentKind::Purchase: return QStringLiteral("TQDBFormListGastos");
        case DocumentKind::Quote: return QStringLiteral("TQDBFormListPresupuestos");
        case DocumentKind::Scheduled: return QStringLiteral("TQDBFormListIngresosProgramados");
        }
    }
    // An empty name tells pickInList that the table has no list, and the picker then returns no
    // key.
    return {};
}

// qPickRecord: the table's list as a modal picker over the active window; the key
// of the row chosen with Seleccionar (Enter, double click), none when cancelled.
std::optional<QString> pickInList(const QString& table)
{
    const QString className = listClassOf(table);
    // A class name the registry does not know leaves the factory empty as well, and no window is
    // built.
    const ClassFactory factory = className.isEmpty() ? ClassFactory() : FindAnyClass(className);
    // An open modal dialog is preferred as parent so that the picker stacks above it. With neither
    // a modal widget nor an active window, the parent is null.
    QWidget* over = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    QPointer<forms::TQDBFormList> list = factory ? qobject_cast<forms::TQDBFormList*>(factory(over)) : nullptr;
    if (!list)
        return std::nullopt;
    // Qt::Dialog makes the list its own top-level window even though it has a parent.
    list->setWindowFlags(Qt::Dialog);
    list->setPicker(true);
    list->resize(696, 480);
    std::optional<QString> key;
    // Only an accepted dialog that has a current value gives a key. Cancelling, or accepting with
    // no current row, returns nullopt.
    if (list->exec() == QDialog::Accepted)
        if (auto v = list->qGetCurrentValue(list->controller().sClave))
            key = v->toString();
    // The list is deleted here rather than left to its parent, so each pick builds a fresh window.
    delete list.data();
    return key;
}

} // namespace

void registerDocumentWindows(DataModuleMain& dm)
{
    registerWindow<TQDBFormListIngresos>(dm, "TQDBFormListIngresos");
    registerWindow<TQDBFormListGastos>(dm, "TQDBFormListGastos");
    registerWindow<TQDBFormListPresupuestos>(dm, "TQDBFormListPresupuestos");
    registerWindow<TQDBFormListIngresosProgramados>(dm, "TQDBFormListIngresosProgramados");
    registerWindow<TFormIngresos>(dm, "TFormIngresos");
    registerWindow<TFormGastos>(dm, "TFormGastos");
    registerWindow<TFormPresupuestos>(dm, "TFormPresupuestos");
    registerWindow<TFormIngresosProgramados>(dm, "TFormIngresosProgramados");
    // The picker looks up its list class each time it is called, so it finds every class
    // registered by then.
    setRecordPicker(&pickInList);
}

} // namespace velmora::documents::ui
