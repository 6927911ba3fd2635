// Qt's own texts (file dialog, message boxes, print dialogs) in Japanese.
#pragma once

class QCoreApplication;

namespace pna::gui {

// Loads Qt's Japanese translation from Qt's translations folder (Debian's
// qt6-translations-l10n); false when it is not installed, and Qt's texts
// stay English.
bool load_japanese_translation(QCoreApplication& app);

}  // namespace pna::gui
