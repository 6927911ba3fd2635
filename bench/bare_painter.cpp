// The bare painting of the drawing benchmark's pages, as a program of its own:
// reads the pages recorded as pictures (QPicture files, one a page, in order)
// and paints them into one PDF of A3 landscape pages at 600 dpi, nothing else.
// Usage: pna_bare_painter OUT.pdf PAGE.pic...
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <cstdio>

#include "io/qt/gui_application.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: pna_bare_painter OUT.pdf PAGE.pic...\n");
        return 64;
    }
    const auto app = pna::qtgui::ensure_gui_application();
    QPdfWriter pdf(QString::fromLocal8Bit(argv[1]));
    pdf.setResolution(600);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A3), QPageLayout::Landscape,
                                  QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter(&pdf);
    for (int i = 2; i < argc; ++i) {
        QPicture page;
        if (!page.load(QString::fromLocal8Bit(argv[i]))) {
            std::fprintf(stderr, "pna_bare_painter: cannot read %s\n", argv[i]);
            return 1;
        }
        if (i > 2) pdf.newPage();
        painter.drawPicture(0, 0, page);
    }
    return painter.end() ? 0 : 1;
}
