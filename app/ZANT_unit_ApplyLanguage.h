// The language applier: puts the language table into every window, after a language file was
// loaded, at start and when the options go back to the built-in texts.
#pragma once

// Normalises and composes the entries, sets the texts of the windows and lays out again the
// windows whose layout follows their texts. Running it twice gives the same texts as once.
void ApplyLanguage();
