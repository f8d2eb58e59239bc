#pragma once
// Marks a Spanish text that the program shows to the user (a caption, a message, an
// error's text). It is the text itself, untranslated: translation happens where it is
// shown, through qLocalize. A test collects every marked literal in the sources and
// checks that the translation table has a row for it, so mark every shown text.

#include <QString>

#define VTEXT(s) QStringLiteral(s)
