#include "drawing/qt/drawing_module.h"

#include <QGuiApplication>
#include <memory>
#include <type_traits>

#include "drawing/qt/drawing_pages.h"
#include "io/qt/gui_application.h"
#include "results/drawing_module.h"

static_assert(std::is_same_v<decltype(&pna_draw_results), pna::DrawResults>);

extern "C" pna::drawing::DrawingSummary pna_draw_results(const pna::drawing::DrawingInput* input,
                                                         pna::drawing::DrawingFormat format,
                                                         std::string* bytes) {
    // Painting text needs a GUI application; a terminal run has none, and
    // without a display it paints off screen.
    const std::unique_ptr<QGuiApplication> app = pna::qtgui::ensure_gui_application();
    return pna::drawing::draw_results(*input, format, *bytes);
}
