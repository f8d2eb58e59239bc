/*
 * Makes the program's dialogs the script default, registers window and control classes in the
 * global script environment, then fills the picture-canvas and RTF-to-plain-text service hooks.
 */
#include "script/ui/program_scripting.h"

#include "richtext/rtf_reader.h"
#include "script/qscript.h"
#include "script/ui/image_canvas.h"
#include "script/ui/script_dialogs.h"
#include "script/ui/widget_objects.h"

namespace velmora::script::ui {

void installProgramScripting(DataModuleMain& dm)
{
    installScriptDialogs(dm);
    const std::shared_ptr<Environment> env = TQScript::globalEnvironment();
    registerWidgetClasses(*env);
    ScriptServices& s = scriptServices();
    Environment* global = env.get();
    // The hook captures the raw environment pointer, not the shared_ptr, so it does not keep that
    // environment alive.
    s.imageCanvas = [global](const Value& image) { return canvasOf(*global, image); };
    s.plainText = [](const QString& rtf) { return richtext::rtfToPlainText(rtf); };
}

} // namespace velmora::script::ui
