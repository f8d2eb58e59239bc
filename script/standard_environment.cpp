/*
 * Builds a fresh environment holding the standard classes and the system, date, format and dialog
 * libraries, registered in that order.
 */
#include "script/environment.h"
#include "script/library.h"

namespace velmora::script {

std::shared_ptr<Environment> Environment::standard()
{
    auto env = std::make_shared<Environment>();
    registerStandardClasses(*env);
    registerSystemLibrary(*env);
    registerDateLibrary(*env);
    registerFormatLibrary(*env);
    registerDialogLibrary(*env);
    return env;
}

} // namespace velmora::script
