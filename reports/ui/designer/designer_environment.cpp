/*
 * Holds one process-wide DesignerEnvironment in a function-local static, default-constructed until
 * setDesignerEnvironment replaces it.
 */
#include "reports/ui/designer/designer_environment.h"

namespace velmora::reports::ui {
namespace {

DesignerEnvironment& current()
{
    static DesignerEnvironment environment;
    return environment;
}

} // namespace

void setDesignerEnvironment(DesignerEnvironment environment)
{
    current() = std::move(environment);
}

const DesignerEnvironment& designerEnvironment()
{
    return current();
}

} // namespace velmora::reports::ui
