#include "drawing/qt/drawing_module.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>

#include "drawing/qt/drawing_pages.h"

extern "C" pna::drawing::DrawingSummary pna_draw_results(const pna::drawing::DrawingInput* input,
                                                         pna::drawing::DrawingFormat format,
                                                         std::string* bytes) {
    // Painting text needs a GUI application; a terminal run has none, and
    // without a display it paints off screen.
    std::unique_ptr<QGuiApplication> app;
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "pna";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    return pna::drawing::draw_results(*input, format, *bytes);
}
