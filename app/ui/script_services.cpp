#include "app/ui/script_services.h"

#include "app/ui/alert_window.h"
#include "forms/ui/list_scripting.h"
#include "script/qscript.h"
#include "script/ui/program_scripting.h"

#include <QPointer>
#include <QWidget>

namespace velmora {

void installScriptServices(DataModuleMain& dm, QWidget* mainWindow)
{
    script::ui::installProgramScripting(dm);
    forms::installListScripting();
    // The notice has no pictures of its own: nImg is not shown.
    script::scriptServices().alert = [window = QPointer<QWidget>(mainWindow)](const QString& caption, const QString& text,
                                                                               int) {
        AlertWindow::showAlert(caption, text, window);
        return QString();
    };
}

} // namespace velmora
