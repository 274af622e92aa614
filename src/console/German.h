#pragma once

// The console speaks German, also in Qt's own texts (the "Abbrechen" of a
// confirmation, the context menu of a text field), whatever the system's
// language is.
void installGermanTranslations();
