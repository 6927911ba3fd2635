// The Qt application that painting needs, for programs and modules that have
// none of their own, and the runtime folder Qt asks for.
#pragma once

#include <memory>

class QGuiApplication;

namespace pna::qtgui {

// Makes sure a Qt GUI application exists, which painting text needs. The
// command-line program calls it when the printer or a drawing is first used; it creates
// one on the offscreen platform unless QT_QPA_PLATFORM says otherwise, and
// the returned object (empty when an application already existed) must live
// until printing is over.
std::unique_ptr<QGuiApplication> ensure_gui_application();

// Qt wants a private runtime folder (XDG_RUNTIME_DIR) and warns on standard
// error when there is none, as under a bare terminal or su. Without one, this
// names a folder of the user's own, /tmp/runtime-<uid>, created with mode 0700
// (an existing one is used only when it is a real folder owned by the user and
// closed to others). Call it before the Qt application is made.
void ensure_runtime_dir();

}  // namespace pna::qtgui
