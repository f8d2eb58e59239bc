#pragma once
// Registration of the standard runtime library and classes into an environment.

#include "script/environment.h"

namespace velmora::script {

void registerSystemLibrary(Environment& env);   // strings, numbers, ordinals, variants, files
void registerDateLibrary(Environment& env);     // dates and times
void registerFormatLibrary(Environment& env);   // Format, FormatFloat...
void registerFormatSettings(Environment& env);  // FormatSettings, DecimalSeparator...
void registerDialogLibrary(Environment& env);   // ShowMessage, MessageDlg, InputBox
void registerStandardClasses(Environment& env); // TObject, exceptions, TStrings, TComponent, TForm

// Format() of Delphi: %d %u %x %e %f %g %n %m %s %p with index, width, precision.
QString formatText(const QString& format, const std::vector<Value>& args, const FormatSettings& fs);

} // namespace velmora::script
