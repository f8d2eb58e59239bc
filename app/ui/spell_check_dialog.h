#pragma once
// SpellCheck (F7): goes through the words of a text editor, and for each one the
// dictionaries do not know asks the user to change it, skip it (once or always) or add
// it to the user dictionary.

class QWidget;

namespace velmora {

class DataModuleMain;
class SpellChecker;

// Checks `control` when it is a text editor (one-line or multi-line, not read-only);
// any other control is left alone.
void SpellCheck(DataModuleMain& dm, SpellChecker& checker, QWidget* control);

} // namespace velmora
