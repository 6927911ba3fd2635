/*
 * Prepares what Qt needs before a GUI application exists: a per-user runtime folder when
 * XDG_RUNTIME_DIR is unset or empty, then the offscreen platform and one application object.
 */
#include "io/qt/gui_application.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QGuiApplication>
#include <cstdlib>
#include <string>

namespace pna::qtgui {

void ensure_runtime_dir() {
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    if (set && *set) return;
    const std::string dir = "/tmp/runtime-" + std::to_string(::getuid());
    ::mkdir(dir.c_str(), 0700);
    // mkdir's result is ignored: lstat decides, so an existing folder passes only as a real
    // directory owned by this user with no group or other bits.
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return;  // not ours to use: Qt says so itself
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}

std::unique_ptr<QGuiApplication> ensure_gui_application() {
    if (QCoreApplication::instance()) return nullptr;
    ensure_runtime_dir();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QGuiApplication keeps argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "pna";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace pna::qtgui
