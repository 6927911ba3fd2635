/*
 * Writes the network sheets into one DXF file in a scratch folder and returns that file's bytes.
 * DxfFile drives the dxflib writer in a fixed order. begin writes the header, the tables
 * (viewport, one linetype, layer 0 plus the named layers, one text style) and opens the entities
 * section. The line, circle, polygon and label calls then add entities, and end closes the section
 * and the file. write_sheet turns each sheet's millimetres into network metres and shifts each
 * sheet to the right of the one before.
 */
#include "drawing/dxf_sheets.h"

#include <dl_attributes.h>
#include <dl_codes.h>
#include <dl_dxf.h>
#include <dl_entities.h>
#include <dl_writer_ascii.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <system_error>

#include "io/scratch_folder.h"
#include "io/text.h"

namespace pna::drawing {

namespace {

// A point in the network's metres, the coordinates every entity is written in, with y pointing up.
struct XY {
    double x = 0, y = 0;
};

// Writes one file: the header with the code page, the tables with the layers
// and one text style, then the entities of every sheet.
class DxfFile {
  public:
    // The library keeps the release it writes in itself, set when it opens
    // the file.
    explicit DxfFile(const std::string& path) : out_(open(dxf_, path)), dw_(*out_) {}

    // Must run once, before any entity call, because it leaves the entities section open for them.
    void begin() {
        dxf_.writeHeader(dw_);
        dw_.dxfString(9, "$DWGCODEPAGE");
        // The code page matches text(), which converts every layer name and label to CP932.
        dw_.dxfString(3, "ANSI_932");
        dw_.dxfString(9, "$INSUNITS");
        dw_.dxfInt(70, 6);  // metres
        dw_.sectionEnd();
        dw_.sectionTables();
        dxf_.writeVPort(dw_);
        dw_.tableLinetypes(1);
        dxf_.writeLinetype(dw_, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
        dw_.tableEnd();
        const std::pair<const char*, int> layers[] = {
            {kPipeLayer, 7}, {kNodeLayer, 5}, {kNoteLayer, 3}, {kDeviceLayer, 1}, {kFrameLayer, 8}};
        // The count covers layer "0", written first, plus the five named layers, so 6.
        dw_.tableLayers(static_cast<int>(std::size(layers)) + 1);
        dxf_.writeLayer(dw_, DL_LayerData("0", 0), DL_Attributes("", 7, 0, "CONTINUOUS", 1.0));
        for (const auto& [name, colour] : layers)
            dxf_.writeLayer(dw_, DL_LayerData(text(name), 0),
                            DL_Attributes("", colour, 0, "CONTINUOUS", 1.0));
        dw_.tableEnd();
        dw_.tableStyle(1);
        // Every label names this STANDARD style.
        dxf_.writeStyle(dw_, DL_StyleData("STANDARD", 0, 0.0, 1.0, 0.0, 0, 2.5, "txt", ""));
        dw_.tableEnd();
        dxf_.writeView(dw_);
        dxf_.writeUcs(dw_);
        dw_.tableAppid(1);
        dxf_.writeAppid(dw_, "ACAD");
        dw_.tableEnd();
        dw_.sectionEnd();
        dw_.sectionBlocks();
        dw_.sectionEnd();
        dw_.sectionEntities();
    }

    // Runs after the last entity: it ends the entities section, writes the end-of-file marker and
    // closes the writer's stream.
    void end() {
        dw_.sectionEnd();
        dw_.dxfEOF();
        dw_.close();
    }

    void line(const char* layer, XY a, XY b, int colour = kLayerColour) {
        dxf_.writeLine(dw_, DL_LineData(a.x, a.y, 0, b.x, b.y, 0), attributes(layer, colour));
    }
    void circle(const char* layer, XY c, double r, int colour = kLayerColour) {
        dxf_.writeCircle(dw_, DL_CircleData(c.x, c.y, 0, r), attributes(layer, colour));
    }
    void polygon(const char* layer, const std::vector<XY>& points) {
        dxf_.writePolyline(dw_, DL_PolylineData(static_cast<int>(points.size()), 0, 0, 1),
                           attributes(layer));
        for (const XY& p : points) dxf_.writeVertex(dw_, DL_VertexData(p.x, p.y, 0, 0));
        dxf_.writePolylineEnd(dw_);
    }
    // Text from its baseline's left end.
    void label(const char* layer, XY at, double height, const std::string& utf8) {
        dxf_.writeText(dw_,
                       DL_TextData(at.x, at.y, 0, at.x, at.y, 0, height, 1.0, 0, 0, 0, text(utf8),
                                   "STANDARD", 0.0),
                       attributes(layer));
    }

  private:
    // dxf.out sets the R12 release inside dxf_. A writer that failed to open is deleted and the
    // failure thrown, so a DxfFile always holds an open writer.
    static DL_WriterA* open(DL_Dxf& dxf, const std::string& path) {
        DL_WriterA* w = dxf.out(path.c_str(), DL_VERSION_R12);
        if (!w || w->openFailed()) {
            delete w;
            throw std::runtime_error("DXF を書き出せません: " + path);
        }
        return w;
    }
    static std::string text(const std::string& utf8) { return utf8_to_cp932(utf8); }
    // Entities take their layer's colour unless a colour index is passed, and always take the
    // layer's linetype.
    static DL_Attributes attributes(const char* layer, int colour = kLayerColour) {
        return DL_Attributes(text(layer), colour, 0, "BYLAYER", 1.0);
    }

    DL_Dxf dxf_;
    // dxf_, out_ and dw_ are declared in this order so they are initialised in it: open() needs
    // dxf_, and dw_ binds to *out_.
    std::unique_ptr<DL_WriterA> out_;
    DL_WriterA& dw_;
};

// One sheet, its millimetres turned into the network's metres and set
// `offset` metres to the right.
void write_sheet(DxfFile& f, const NetworkSheet& s, const SheetFrame& frame, double offset,
                 const std::string& project, const std::string& data_file,
                 const std::string& date) {
    // Maps sheet millimetres to metres. For example, with x_m = 100, x_mm = 50, mm_per_m = 2 and
    // offset 0, x 60 mm gives 100 + 10/2 = 105 m. With y_m = 200 and y_mm = 50, y 70 mm gives 200
    // - 20/2 = 190 m, because y is flipped.
    auto m = [&](double x_mm, double y_mm) {
        return XY{offset + s.x_m + (x_mm - s.x_mm) / s.mm_per_m,
                  s.y_m - (y_mm - s.y_mm) / s.mm_per_m};
    };
    const double per_mm = 1 / s.mm_per_m;  // metres a millimetre of the sheet stands for
    auto rectangle = [&](double left, double top, double width, double height) {
        return std::vector<XY>{m(left, top), m(left + width, top), m(left + width, top + height),
                               m(left, top + height)};
    };
    f.polygon(kFrameLayer, rectangle(frame.left, frame.top, frame.width, frame.height));
    f.polygon(kFrameLayer,
              rectangle(frame.title_left, frame.title_top, frame.title_width, frame.title_height));
    // The title block's rows. The first is the heading and gets the larger text.
    const std::string rows[] = {
        "管網図",
        "事業名 " + project,
        "ケース名 " + s.case_name,
        "縮尺 1:" + std::to_string(static_cast<long>(std::lround(s.scale))) + " (A3)",
        "データ " + data_file,
        "計算日時 " + date};
    // y is each row's baseline. The first row sits 7 mm under the box's top with 5 mm text, the
    // next 8 mm lower, and each later row 5 mm further: 7, 15, 20, 25, 30, 35.
    double y = frame.title_top + 7;
    for (size_t i = 0; i < std::size(rows); ++i) {
        const double mm = i == 0 ? 5 : 3;
        f.label(kFrameLayer, m(frame.title_left + 3, y), mm * per_mm, rows[i]);
        y += i == 0 ? 8 : 5;
    }

    for (const SheetLine& l : s.pipes)
        f.line(kPipeLayer, m(l.x1, l.y1), m(l.x2, l.y2), l.cad_colour);
    for (const SheetMark& k : s.marks) {
        const XY c = m(k.x, k.y);
        const double r = k.size * per_mm;
        switch (k.kind) {
            case SheetMark::Kind::Node:
                f.circle(kNodeLayer, c, r, k.cad_colour);
                break;
            case SheetMark::Kind::Source:
                f.polygon(kNodeLayer, {{c.x - r, c.y - r},
                                       {c.x + r, c.y - r},
                                       {c.x + r, c.y + r},
                                       {c.x - r, c.y + r}});
                break;
            case SheetMark::Kind::Valve:
            case SheetMark::Kind::Pump: {
                // Along the pipe (y turned up) and across it.
                const XY d{k.dir_x * r, -k.dir_y * r}, n{-d.y * 0.67, d.x * 0.67};
                if (k.kind == SheetMark::Kind::Pump) {
                    f.circle(kDeviceLayer, c, r);
                    // A pump is a circle around a triangle pointing along the pipe: its tip is
                    // 0.78 r ahead, and its base is 0.5 r behind with half width 0.67 r.
                    f.polygon(kDeviceLayer, {{c.x + d.x * 0.78, c.y + d.y * 0.78},
                                             {c.x - d.x * 0.5 + n.x, c.y - d.y * 0.5 + n.y},
                                             {c.x - d.x * 0.5 - n.x, c.y - d.y * 0.5 - n.y}});
                } else {
                    // The corners go in a crossing order, so the closed polyline draws a valve as
                    // two triangles meeting at the centre.
                    f.polygon(kDeviceLayer, {{c.x - d.x + n.x, c.y - d.y + n.y},
                                             {c.x - d.x - n.x, c.y - d.y - n.y},
                                             {c.x + d.x + n.x, c.y + d.y + n.y},
                                             {c.x + d.x - n.x, c.y + d.y - n.y}});
                }
                break;
            }
        }
    }
    for (const SheetLine& l : s.leaders) f.line(kNoteLayer, m(l.x1, l.y1), m(l.x2, l.y2));
    // The index of labels of a dense sheet, in columns under its frame.
    constexpr double kIndexRow = 4.2, kIndexColumn = 99, kIndexText = 2.4;  // mm
    constexpr int kIndexRows = 50;
    // Fifty entries per column, with columns 99 mm apart. For example, entry i = 120 falls in
    // column 2 at frame.left + 198 mm and row 20 at frame.top + frame.height + 8 + 84 mm.
    for (size_t i = 0; i < s.index.size(); ++i) {
        const IndexEntry& e = s.index[i];
        std::string text = "※" + std::to_string(e.number);
        for (const std::string& line : e.lines) text += "  " + line;
        const double x = frame.left + kIndexColumn * static_cast<double>(i / kIndexRows);
        const double y =
            frame.top + frame.height + 8 + kIndexRow * static_cast<double>(i % kIndexRows);
        // label() places text by its baseline, so the row's top is moved down by one text height.
        f.label(kNoteLayer, m(x, y + kIndexText), kIndexText * per_mm, text);
    }
    // The legend of a map by value, in the classes' colours.
    for (const SheetKey& k : s.keys) {
        if (k.kind == SheetKey::Kind::Dot)
            f.circle(kFrameLayer, m(k.x, k.y), k.size * per_mm, k.cad_colour);
        else if (k.kind == SheetKey::Kind::Stroke)
            f.line(kFrameLayer, m(k.x, k.y), m(k.x + k.size, k.y), k.cad_colour);
        // text_y is the text's top corner, so adding text_mm gives the baseline label() expects.
        f.label(kFrameLayer, m(k.text_x, k.text_y + k.text_mm), k.text_mm * per_mm, k.text);
    }
    for (const SheetLabel& l : s.labels)
        for (size_t k = 0; k < l.lines.size(); ++k) {
            // The baseline sits a text size below the top of its line.
            const double base = l.box.top + l.text_mm * (1.25 * static_cast<double>(k) + 1.0);
            f.label(kNoteLayer, m(l.box.left, base), l.text_mm * per_mm, l.lines[k]);
        }
}

}  // namespace

// Only throws: when the writer cannot open, when the file cannot be read back, or when it reads
// back empty.
std::string dxf_network_sheets(const std::vector<NetworkSheet>& sheets, const SheetFrame& frame,
                               const std::string& project, const std::string& data_file,
                               const std::string& date) {
    const ScratchFolder folder("pna-dxf", "DXF の作業フォルダ");
    const std::string path = (folder.path() / "drawing.dxf").string();
    {
        DxfFile f(path);
        f.begin();
        double offset = 0;
        for (const NetworkSheet& s : sheets) {
            write_sheet(f, s, frame, offset, project, data_file, date);
            // The next sheet to the right, a tenth of a sheet's width apart.
            offset += frame.width * 1.1 / s.mm_per_m;
        }
        f.end();
    }
    // The file is read as raw bytes, unchanged, because its text is already CP932.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) throw std::runtime_error("DXF を読み戻せません");
    if (bytes.empty()) throw std::runtime_error("DXF が空です");
    return bytes;
}

}  // namespace pna::drawing
