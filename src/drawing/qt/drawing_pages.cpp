#include "drawing/qt/drawing_pages.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPicture>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>

#include "drawing/dxf_sheets.h"
#include "drawing/profile.h"
#include "drawing/value_classes.h"

namespace pna::drawing {

namespace {

// Sheet geometry in millimetres: A3 landscape.
constexpr double kSheetW = 420, kSheetH = 297;
constexpr double kMargin = 10;
const QRectF kFrame(kMargin, kMargin, kSheetW - 2 * kMargin, kSheetH - 2 * kMargin);
// The title block in the lower right corner, the legend beside it.
const QRectF kTitle(kSheetW - kMargin - 150, kSheetH - kMargin - 42, 150, 42);
const QRectF kLegend(kMargin, kSheetH - kMargin - 42, kSheetW - 2 * kMargin - 150, 42);
const QRectF kArea(kMargin + 4, kMargin + 4, kSheetW - 2 * kMargin - 8, kSheetH - 2 * kMargin - 50);

constexpr double kNodeRadius = 1.1;

const QColor kInk(20, 20, 20);
const QColor kOk(0, 70, 160);
const QColor kLow(200, 0, 0);
const QColor kHigh(190, 0, 170);
const QColor kGround(130, 80, 30);
const QColor kGrade(0, 80, 200);
const QColor kStatic(0, 140, 60);
const QColor kMinLine(200, 0, 0);
const QColor kCaution(225, 130, 0);
// The source stands apart from the pass and fail colours.
const QColor kSource(0, 110, 110);
const QColor kSourceFill(190, 235, 235);
constexpr double kSourceHalf = 1.8;  // mm, half the side of its square
constexpr double kDeviceHalf = 1.8;  // mm, half the length of a device mark
// What a label in the index of labels is called by beside its node or pipe:
// this mark and its number.
const std::string kIndexMark = "※";
// A label further than this from its node or pipe gets a leader line.
constexpr double kLeaderGap = 1.2;  // mm

// The minimum dynamic pressure the case is judged by.
CaseMinimum minimum_of(const DrawingInput& in, int case_no) {
    for (const CaseMinimum& m : in.case_minimums)
        if (m.case_no == case_no) return m;
    return {case_no, false, in.min_pressure, in.min_head};
}

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v == 0 ? 0.0 : v);
    return buf;
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The next scale of the series 1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6, 8 x 10^k at or
// above `ratio`.
double standard_scale(double ratio) {
    if (!(ratio > 1)) return 1;
    double decade = std::pow(10.0, std::floor(std::log10(ratio)));
    for (;;) {
        for (double f : {1.0, 1.2, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0})
            if (f * decade >= ratio * (1 - 1e-12)) return f * decade;
        decade *= 10;
    }
}

std::string scale_text(double denominator) {
    return "1:" + fixed(denominator, denominator == std::floor(denominator) ? 0 : 1);
}

// A page painted in millimetres on any device: `k` device units per mm.
class Sheet {
  public:
    Sheet(QPainter& p, double k, double top) : p_(p), k_(k), top_(top) {}
    QPainter& painter() { return p_; }
    QPointF at(double x, double y) const { return {x * k_, (y + top_) * k_}; }
    QPointF at(const QPointF& mm) const { return at(mm.x(), mm.y()); }
    QRectF rect(const QRectF& mm) const {
        return {at(mm.topLeft()), QSizeF(mm.width() * k_, mm.height() * k_)};
    }
    QFont font(double mm, bool bold = false) const {
        QFont f(QStringLiteral("IPAGothic"));
        f.setStyleHint(QFont::SansSerif);
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(mm * k_))));
        f.setBold(bold);
        return f;
    }
    // The metrics of a text size, made once per sheet.
    const QFontMetricsF& metrics(double mm, bool bold = false) const {
        const auto key = std::make_pair(static_cast<int>(std::lround(mm * k_)), bold);
        auto it = metrics_.find(key);
        if (it == metrics_.end())
            it = metrics_.emplace(key, QFontMetricsF(font(mm, bold), p_.device())).first;
        return it->second;
    }
    // The drawing's font is of fixed pitch, without kerning: a text is as wide
    // as its characters' advances together, which need no shaping of the text.
    QSizeF text_size(const QString& text, double mm, bool bold = false) const {
        const QFontMetricsF& m = metrics(mm, bold);
        double width = 0;
        for (const QChar ch : text) {
            if (ch.isSurrogate()) {
                width = m.horizontalAdvance(text);
                break;
            }
            width += m.horizontalAdvance(ch);
        }
        return {width / k_, m.height() / k_};
    }
    void pen(const QColor& c, double width_mm, Qt::PenStyle style = Qt::SolidLine) {
        QPen pen(c, width_mm * k_, style);
        pen.setCapStyle(Qt::FlatCap);
        p_.setPen(pen);
    }
    void line(const QPointF& a, const QPointF& b) { p_.drawLine(at(a), at(b)); }
    // Text with its top left corner at the point.
    void text(const QPointF& top_left, const QString& t, double mm, const QColor& c,
              bool bold = false) {
        p_.setFont(font(mm, bold));
        p_.setPen(c);
        p_.drawText(at(top_left) + QPointF(0, metrics(mm, bold).ascent()), t);
    }
    void box(const QRectF& mm, double width_mm = 0.35) {
        pen(kInk, width_mm);
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(rect(mm));
    }
    double k() const { return k_; }

  private:
    QPainter& p_;
    double k_;
    double top_;
    mutable std::map<std::pair<int, bool>, QFontMetricsF> metrics_;
};

void title_block(Sheet& s, const std::string& title, const DrawingInput& in,
                 const std::string& case_name, const std::vector<std::string>& extra) {
    s.box(kFrame, 0.5);
    s.box(kTitle, 0.5);
    double y = kTitle.top() + 2;
    s.text({kTitle.left() + 3, y}, q(title), 5, kInk, true);
    y += 8;
    auto row = [&](const std::string& key, const std::string& value) {
        s.text({kTitle.left() + 3, y}, q(key), 3, kInk);
        s.text({kTitle.left() + 26, y}, q(value), 3, kInk);
        y += 4.6;
    };
    row("事業名", in.results->project_name);
    row("ケース名", case_name);
    for (size_t i = 0; i + 1 < extra.size(); i += 2) row(extra[i], extra[i + 1]);
    row("データ", in.data_file);
    row("計算日時", in.date);
}

// -- The network page ------------------------------------------------------

struct Label {
    std::vector<QString> lines;
    QColor colour;
    QSizeF size;
    QRectF placed;
};

bool segment_hits_rect(QPointF a, QPointF b, const QRectF& r) {
    if (r.contains(a) || r.contains(b)) return true;
    const QPointF c[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    auto cross = [](QPointF o, QPointF p, QPointF q) {
        return (p.x() - o.x()) * (q.y() - o.y()) - (p.y() - o.y()) * (q.x() - o.x());
    };
    for (int i = 0; i < 4; ++i) {
        const QPointF e1 = c[i], e2 = c[(i + 1) % 4];
        const double d1 = cross(a, b, e1), d2 = cross(a, b, e2);
        const double d3 = cross(e1, e2, a), d4 = cross(e1, e2, b);
        if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) &&
            ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
            return true;
    }
    return false;
}

// Places labels clear of each other, of the nodes and of the pipes. What is
// on the sheet is kept in square cells, so a candidate is tested only against
// what stands near it.
class LabelPlacer {
  public:
    LabelPlacer(const std::vector<std::pair<QPointF, QPointF>>& pipes,
                const std::vector<QPointF>& nodes, const std::vector<QRectF>& symbols)
        : cells_(kCols * kRows) {
        for (const QRectF& r : symbols) add({Item::Label, r, {}, {}});
        for (const auto& [a, b] : pipes) add({Item::Pipe, QRectF(a, b).normalized(), a, b});
        for (const QPointF& n : nodes)
            add({Item::Node,
                 QRectF(n.x() - kNodeRadius, n.y() - kNodeRadius, 2 * kNodeRadius, 2 * kNodeRadius),
                 n, n});
    }

    // The first candidate clear of everything placed, the pipes and the nodes;
    // failing that, the one with the fewest conflicts (and `crowded` counts it).
    QRectF place(const std::vector<QRectF>& candidates, int& crowded, bool* clear = nullptr) {
        // Conflicts are counted up to a few: beyond that a candidate is as bad
        // as any other.
        int best = -1, best_hits = 0;
        for (size_t i = 0; i < candidates.size(); ++i) {
            const int hits = conflicts(candidates[i], best < 0 ? 4 : best_hits);
            if (best < 0 || hits < best_hits) {
                best = static_cast<int>(i);
                best_hits = hits;
            }
            if (hits == 0) break;
        }
        if (best_hits > 0) ++crowded;
        if (clear) *clear = best_hits == 0;
        add({Item::Label, candidates[best], {}, {}});
        return candidates[best];
    }

    // The first candidate clear of everything, placed; nothing when none is.
    std::optional<QRectF> place_clear(const std::vector<QRectF>& candidates) {
        for (const QRectF& c : candidates)
            if (conflicts(c, 1) == 0) {
                add({Item::Label, c, {}, {}});
                return c;
            }
        return std::nullopt;
    }

  private:
    static constexpr double kCell = 5;
    static constexpr int kCols = static_cast<int>(kSheetW / kCell) + 1;
    static constexpr int kRows = static_cast<int>(kSheetH / kCell) + 1;

    struct Item {
        enum Kind { Pipe, Node, Label } kind;
        QRectF box;
        QPointF a, b;  // a pipe's ends, a node's centre
    };

    template <typename F>
    void for_cells(const QRectF& r, F f) const {
        const int c0 = std::clamp(static_cast<int>(std::floor(r.left() / kCell)), 0, kCols - 1);
        const int c1 = std::clamp(static_cast<int>(std::floor(r.right() / kCell)), 0, kCols - 1);
        const int r0 = std::clamp(static_cast<int>(std::floor(r.top() / kCell)), 0, kRows - 1);
        const int r1 = std::clamp(static_cast<int>(std::floor(r.bottom() / kCell)), 0, kRows - 1);
        for (int row = r0; row <= r1; ++row)
            for (int col = c0; col <= c1; ++col) f(row * kCols + col);
    }

    void add(const Item& item) {
        const int id = static_cast<int>(items_.size());
        items_.push_back(item);
        seen_.push_back(0);
        for_cells(item.box, [&](int cell) { cells_[cell].push_back(id); });
    }

    int conflicts(const QRectF& r, int enough) {
        int hits = 0;
        if (!kArea.contains(r)) hits += 1;
        const QRectF padded = r.adjusted(-0.3, -0.3, 0.3, 0.3);
        ++tick_;
        bool stop = hits >= enough;
        for_cells(padded, [&](int cell) {
            for (int id : cells_[cell]) {
                if (stop || seen_[id] == tick_) continue;
                seen_[id] = tick_;
                const Item& it = items_[id];
                bool hit = false;
                switch (it.kind) {
                    case Item::Label:
                        hit = it.box.intersects(padded);
                        break;
                    case Item::Node:
                        hit = padded.adjusted(-kNodeRadius, -kNodeRadius, kNodeRadius, kNodeRadius)
                                  .contains(it.a);
                        break;
                    case Item::Pipe:
                        hit = segment_hits_rect(it.a, it.b, padded);
                        break;
                }
                if (hit && ++hits >= enough) stop = true;
            }
        });
        return hits;
    }

    std::vector<Item> items_;
    std::vector<int> seen_;
    int tick_ = 0;
    std::vector<std::vector<int>> cells_;
};

QRectF rect_centred(QPointF c, QSizeF size) {
    return {c.x() - size.width() / 2, c.y() - size.height() / 2, size.width(), size.height()};
}

void arrow(Sheet& s, QPointF tip, QPointF dir, const QColor& c) {
    const QPointF n(-dir.y(), dir.x());
    QPainterPath path;
    path.moveTo(s.at(tip));
    path.lineTo(s.at(tip - dir * 2.2 + n * 0.8));
    path.lineTo(s.at(tip - dir * 2.2 - n * 0.8));
    path.closeSubpath();
    s.painter().setPen(Qt::NoPen);
    s.painter().setBrush(c);
    s.painter().drawPath(path);
}

// A reducing valve: two triangles tip to tip across the pipe; a booster pump:
// a circle with a triangle in the direction of the pipe.
void device_mark(Sheet& s, QPointF c, QPointF dir, bool pump, double size = 1) {
    dir *= size;
    const QPointF n(-dir.y(), dir.x());
    s.pen(kInk, 0.3);
    s.painter().setBrush(Qt::white);
    if (pump) {
        s.painter().drawEllipse(s.at(c), 1.8 * size * s.k(), 1.8 * size * s.k());
        QPainterPath t;
        t.moveTo(s.at(c + dir * 1.4));
        t.lineTo(s.at(c - dir * 0.9 + n * 1.1));
        t.lineTo(s.at(c - dir * 0.9 - n * 1.1));
        t.closeSubpath();
        s.painter().setBrush(kInk);
        s.painter().drawPath(t);
        return;
    }
    QPainterPath p;
    p.moveTo(s.at(c - dir * 1.8 + n * 1.2));
    p.lineTo(s.at(c - dir * 1.8 - n * 1.2));
    p.lineTo(s.at(c + dir * 1.8 + n * 1.2));
    p.lineTo(s.at(c + dir * 1.8 - n * 1.2));
    p.closeSubpath();
    s.painter().setBrush(kInk);
    s.painter().drawPath(p);
}

std::string pressure_text(double mpa, double head) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", mpa);
    return std::string(buf) + " MPa (" + fixed(head, 3) + " m)";
}

QColor rgb(const Rgb& c) {
    return {c.r, c.g, c.b};
}

// The value of a pipe a map by value classes: the magnitude of its velocity
// (m/s) or gradient (per mille).
double pipe_value(PipeColouring by, const PipeResult& p) {
    return by == PipeColouring::Velocity ? std::fabs(p.velocity) : std::fabs(p.gradient);
}

// The classes of a case's sheet; empty where the check colours.
struct CaseClasses {
    ValueClasses nodes, pipes;
};
CaseClasses case_classes(const Colouring& by, const CaseResults& c) {
    CaseClasses out;
    if (by.nodes == NodeColouring::EffectiveHead) {
        std::vector<double> heads;
        for (const NodeResult& n : c.nodes)
            if (!n.source) heads.push_back(n.effective);
        out.nodes = value_classes(ValueQuantity::EffectiveHead, heads);
    }
    if (by.pipes != PipeColouring::Check) {
        std::vector<double> values;
        for (const PipeResult& p : c.pipes) values.push_back(pipe_value(by.pipes, p));
        out.pipes = value_classes(
            by.pipes == PipeColouring::Velocity ? ValueQuantity::Velocity : ValueQuantity::Gradient,
            values);
    }
    return out;
}

// The classes of a map by value in the legend: a heading, then the classes
// three to a row, each a dot or a stroke in its colour; kept in the sheet's
// record for the DXF. Returns the height used (mm).
double legend_classes(Sheet& s, QPointF at, double cell, const std::string& heading,
                      const ValueClasses& classes, bool node, NetworkSheet& record) {
    constexpr double kText = 2.6, kRowStep = 4;
    s.text(at, q(heading), kText, kInk);
    record.keys.push_back(
        {SheetKey::Kind::Heading, 0, 0, 0, at.x(), at.y(), kLayerColour, heading, kText});
    double y = at.y() + kRowStep;
    for (size_t i = 0; i < classes.classes.size(); ++i) {
        const ValueClass& k = classes.classes[i];
        const double x = at.x() + cell * static_cast<double>(i % 3);
        if (i > 0 && i % 3 == 0) y += kRowStep;
        const QPointF mark(node ? x + 1.5 : x, y + 1.4);
        constexpr double kStroke = 6;  // mm
        if (node) {
            s.pen(kInk, 0.2);
            s.painter().setBrush(rgb(k.colour));
            s.painter().drawEllipse(s.at(mark), kNodeRadius * s.k(), kNodeRadius * s.k());
        } else {
            s.pen(rgb(k.colour), 0.6);
            s.line(mark, mark + QPointF(kStroke, 0));
        }
        const QPointF text(x + (node ? 4 : 8), y);
        s.text(text, q(k.label), kText, kInk);
        record.keys.push_back({node ? SheetKey::Kind::Dot : SheetKey::Kind::Stroke, mark.x(),
                               mark.y(), node ? kNodeRadius : kStroke, text.x(), text.y(),
                               k.cad_colour, k.label, kText});
    }
    return y + kRowStep - at.y();
}

void legend_network(Sheet& s, const DrawingInput& in, const CaseResults& c, double scale,
                    const CaseClasses& classes, NetworkSheet& record) {
    s.box(kLegend, 0.35);
    double x = kLegend.left() + 3, y = kLegend.top() + 2;
    s.text({x, y}, "凡例", 3, kInk, true);
    y += 5;
    auto dot = [&](const QColor& colour, const std::string& text) {
        s.pen(kInk, 0.2);
        s.painter().setBrush(colour);
        s.painter().drawEllipse(s.at(x + 1.5, y + 1.4), kNodeRadius * s.k(), kNodeRadius * s.k());
        s.text({x + 4, y}, q(text), 2.6, kInk);
        y += 4;
    };
    const CaseMinimum m = minimum_of(in, c.case_no);
    if (!classes.nodes.classes.empty()) {
        y += legend_classes(s, {x, y}, 45,
                            "節点の色: 有効水頭の階級 (節点名の色は水圧照査: 赤 不足、紫 超過)",
                            classes.nodes, true, record);
    } else {
        dot(kOk, "節点 (水圧照査を満たす)");
        dot(kLow, m.fire ? "有効水頭が火災時の最小動水圧 " + pressure_text(m.pressure, m.head) +
                               " 以下 (消火栓使用時は正圧を保つ)"
                         : "有効水頭が最小動水圧 " + pressure_text(m.pressure, m.head) + " 未満");
        dot(kHigh,
            "静水頭が最大静水圧 " + pressure_text(in.max_pressure, in.max_head) + " を超える");
    }
    s.pen(kSource, 0.4);
    s.painter().setBrush(kSourceFill);
    s.painter().drawRect(s.rect({x + 1.5 - kSourceHalf * 0.7, y + 1.4 - kSourceHalf * 0.7,
                                 kSourceHalf * 1.4, kSourceHalf * 1.4}));
    s.text({x + 4, y}, "配水池 (水頭の起点)", 2.6, kInk);
    y += 4;
    s.text({x, y}, "節点名 / 地盤 地盤高 (m) / 有効 有効水頭 (m)", 2.6, kInk);
    y += 4;
    s.text({x, y}, "縮尺 " + q(scale_text(scale)) + " (座標の単位 m)", 2.6, kInk);
    y += 4;
    std::string sources;
    for (const std::string& t : in.sources) sources += (sources.empty() ? "" : "、") + t;
    if (!sources.empty()) s.text({x, y}, q("基準の出典: " + sources), 2.2, kInk);
    x = kLegend.left() + kLegend.width() / 2 + 20;
    y = kLegend.top() + 7;
    auto pipe = [&](const QColor& colour, const std::string& text) {
        s.pen(colour, 0.5);
        s.line({x, y + 1.4}, {x + 8, y + 1.4});
        s.text({x + 10, y}, q(text), 2.6, kInk);
        y += 4;
    };
    const std::string range = fixed(in.min_velocity, 1) + "〜" + fixed(in.max_velocity, 1) + " m/s";
    if (!classes.pipes.classes.empty()) {
        y += legend_classes(s, {x, y}, 35,
                            "管路の色: " + std::string(quantity_name(classes.pipes.quantity)) +
                                "の階級 (注記の色は流速 " + range +
                                (in.velocity_criterion ? ": 赤 範囲外)" : ": 橙 範囲外)"),
                            classes.pipes, false, record);
    } else {
        pipe(kInk, "管路 (流速 " + range + " の範囲内)");
        if (in.velocity_criterion)
            pipe(kLow, "管路 (流速が範囲外: 不可)");
        else
            pipe(kCaution, "管路 (流速が範囲外: 注意、範囲は目安)");
    }
    s.text({x, y}, "φ口径 (mm) L=管路長 (m) / 流量 (L/s)、矢印は流れの向き", 2.6, kInk);
    y += 4;
    device_mark(s, {x + 4, y + 1.4}, {1, 0}, false);
    s.text({x + 10, y}, "減圧弁", 2.6, kInk);
    device_mark(s, {x + 34, y + 1.4}, {1, 0}, true);
    s.text({x + 40, y}, "ブースターポンプ", 2.6, kInk);
}

// A label to place: its lines, its colours, where it may stand and the point
// of its node or pipe that it names.
struct PlannedLabel {
    std::vector<QString> lines;
    std::vector<QColor> colours;  // the first line's own colour when two are given
    std::function<std::vector<QRectF>(QSizeF)> candidates;
    std::function<QPointF(const QRectF&)> anchor;
    double anchor_radius = 0;  // mm of the node's mark around the anchor
};

QPointF nearest_on_segment(QPointF a, QPointF b, QPointF p) {
    const QPointF v = b - a;
    const double len2 = QPointF::dotProduct(v, v);
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, v) / len2, 0.0, 1.0) : 0;
    return a + v * t;
}

QPointF nearest_in_rect(const QRectF& r, QPointF p) {
    return {std::clamp(p.x(), r.left(), r.right()), std::clamp(p.y(), r.top(), r.bottom())};
}

// Places the labels of a network sheet and paints them: at the largest text
// size that leaves every label clear of the labels, nodes, symbols and pipes;
// where even the smallest does not, the labels that find no clear place go to
// the sheet's index of labels and their node or pipe gets the entry's number
// instead. A label set off from what it names gets a leader line.
class LabelPainter {
  public:
    LabelPainter(Sheet& s, const std::vector<PlannedLabel>& labels,
                 const std::vector<std::pair<QPointF, QPointF>>& segments,
                 const std::vector<QPointF>& nodes, const std::vector<QRectF>& symbols,
                 NetworkSheet& record)
        : s_(s),
          labels_(labels),
          segments_(segments),
          nodes_(nodes),
          symbols_(symbols),
          record_(record) {}

    // Returns how many labels (or numbers) found no clear place.
    int paint() {
        measure();
        bool cleared = false;
        for (size_t k = 0; k + 1 < std::size(kSizes) && !cleared; ++k) {
            // A sheet where more than a tenth of the labels found no place will
            // not clear with a slightly smaller text: go to the smallest at once.
            if (k > 0 && crowded_ * 10 > static_cast<int>(labels_.size())) break;
            cleared = place_all(kSizes[k]);
        }
        if (!cleared) place_with_index(kSizes[std::size(kSizes) - 1]);
        draw();
        return crowded_;
    }

  private:
    static constexpr double kSizes[] = {2.0, 1.8, 1.6, 1.4};  // mm, the text sizes tried

    // Widths are measured once at the largest size and scaled for the others.
    void measure() {
        for (const PlannedLabel& l : labels_) {
            double w = 0;
            for (const QString& line : l.lines)
                w = std::max(w, s_.text_size(line, kSizes[0]).width());
            widths_.push_back(w * 1.02);  // room for the rounding of smaller pixel sizes
        }
    }

    QSizeF size_of(size_t i, double mm) const {
        return {widths_[i] * mm / kSizes[0],
                mm * 1.25 * static_cast<double>(labels_[i].lines.size())};
    }

    // Every label in full at the size: true when all found a clear place.
    bool place_all(double mm) {
        LabelPlacer placer(segments_, nodes_, symbols_);
        text_mm_ = mm;
        crowded_ = 0;
        placed_.clear();
        clear_.clear();
        for (size_t i = 0; i < labels_.size(); ++i) {
            bool ok = false;
            placed_.push_back(placer.place(labels_[i].candidates(size_of(i, mm)), crowded_, &ok));
            clear_.push_back(ok);
        }
        texts_.clear();
        for (const PlannedLabel& l : labels_) texts_.push_back(l.lines);
        return crowded_ == 0;
    }

    // Every label in full where it finds a clear place, else its number.
    void place_with_index(double mm) {
        LabelPlacer placer(segments_, nodes_, symbols_);
        text_mm_ = mm;
        crowded_ = 0;
        placed_.assign(labels_.size(), {});
        clear_.assign(labels_.size(), true);
        texts_.clear();
        for (size_t i = 0; i < labels_.size(); ++i) {
            const PlannedLabel& l = labels_[i];
            texts_.push_back(l.lines);
            if (const auto r = placer.place_clear(l.candidates(size_of(i, mm)))) {
                placed_[i] = *r;
                continue;
            }
            const int number = static_cast<int>(record_.index.size()) + 1;
            std::vector<std::string> entry;
            for (const QString& line : l.lines) entry.push_back(line.toStdString());
            record_.index.push_back({number, entry});
            texts_[i] = {q(kIndexMark + std::to_string(number))};
            const QSizeF tag(s_.text_size(texts_[i][0], mm).width() * 1.02, mm * 1.25);
            bool ok = false;
            placed_[i] = placer.place(l.candidates(tag), crowded_, &ok);
            clear_[i] = ok;
        }
    }

    void draw() {
        for (size_t i = 0; i < labels_.size(); ++i) {
            const PlannedLabel& l = labels_[i];
            const QRectF& r = placed_[i];
            const QPointF anchor = l.anchor(r);
            const QPointF near = nearest_in_rect(r, anchor);
            const QPointF gap = near - anchor;
            const double distance = std::hypot(gap.x(), gap.y());
            const bool leader = distance - l.anchor_radius > kLeaderGap;
            if (leader) {
                s_.pen(QColor(90, 90, 90), 0.12);
                const QPointF from = anchor + gap / distance * l.anchor_radius;
                s_.line(from, near);
                record_.leaders.push_back({from.x(), from.y(), near.x(), near.y()});
            }
            const std::vector<QString>& lines = texts_[i];
            for (size_t k = 0; k < lines.size(); ++k)
                s_.text({r.left(), r.top() + text_mm_ * 1.25 * static_cast<double>(k)}, lines[k],
                        text_mm_, l.colours[std::min(k, l.colours.size() - 1)],
                        k == 0 && l.colours.size() > 1);
            std::vector<std::string> said;
            for (const QString& line : lines) said.push_back(line.toStdString());
            record_.labels.push_back({{r.left(), r.top(), r.width(), r.height()},
                                      anchor.x(),
                                      anchor.y(),
                                      leader,
                                      !clear_[i],
                                      said,
                                      text_mm_});
        }
    }

    Sheet& s_;
    const std::vector<PlannedLabel>& labels_;
    const std::vector<std::pair<QPointF, QPointF>>& segments_;
    const std::vector<QPointF>& nodes_;
    const std::vector<QRectF>& symbols_;
    NetworkSheet& record_;
    std::vector<double> widths_;
    double text_mm_ = kSizes[0];
    int crowded_ = 0;
    std::vector<QRectF> placed_;
    std::vector<bool> clear_;
    // What each label says where it stands: its text, or its number in the index.
    std::vector<std::vector<QString>> texts_;
};

void network_page(Sheet& s, const DrawingInput& in, const CaseResults& c, int page, int& crowded,
                  std::vector<NetworkSheet>& summary_sheets) {
    const Positions& at = *in.positions;
    // Extent of the network in metres.
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool first = true;
    for (const NodeResult& n : c.nodes) {
        auto it = at.find(n.name);
        if (it == at.end()) continue;
        const Point p = it->second;
        if (first) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            first = false;
        }
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // Room for the labels around the network.
    const QRectF inner = kArea.adjusted(18, 10, -18, -10);
    const double need =
        std::max((x1 - x0) * 1000 / inner.width(), (y1 - y0) * 1000 / inner.height());
    const double scale = standard_scale(std::max(need, 1.0));
    const double mm_per_m = 1000 / scale;
    const QPointF centre = inner.center();
    auto paper = [&](const Point& p) {
        return QPointF(centre.x() + (p.x - (x0 + x1) / 2) * mm_per_m,
                       centre.y() - (p.y - (y0 + y1) / 2) * mm_per_m);
    };
    std::map<std::string, QPointF> node_at;
    for (const NodeResult& n : c.nodes)
        if (auto it = at.find(n.name); it != at.end()) node_at[n.name] = paper(it->second);

    std::map<std::string, const NodeFault*> node_fault;
    for (const NodeFault& f : in.node_faults)
        if (f.case_no == c.case_no) node_fault[f.node] = &f;
    std::map<int, QColor> pipe_fault;  // the colour of a pipe outside the range
    for (const PipeFault& f : in.pipe_faults)
        if (f.case_no == c.case_no) pipe_fault[f.section] = f.caution ? kCaution : kLow;
    auto pipe_colour = [&](int section) {
        auto it = pipe_fault.find(section);
        return it == pipe_fault.end() ? kInk : it->second;
    };
    // A map by value: the classes of this case's values.
    const CaseClasses classes = case_classes(in.colouring, c);
    auto pipe_class = [&](const PipeResult& p) -> const ValueClass* {
        const int k = classes.pipes.class_of(pipe_value(in.colouring.pipes, p));
        return k < 0 ? nullptr : &classes.pipes.classes[static_cast<size_t>(k)];
    };
    auto node_class = [&](const NodeResult& n) -> const ValueClass* {
        const int k = classes.nodes.class_of(n.effective);
        return k < 0 || n.source ? nullptr : &classes.nodes.classes[static_cast<size_t>(k)];
    };
    // The devices of the case, by section, from the route listing.
    std::map<int, const RoutePosition*> device;
    for (const RouteResult& r : c.routes)
        for (const RoutePosition& p : r.positions)
            if (p.device) device.emplace(p.section, &p);

    struct DrawnPipe {
        const PipeResult* pipe;
        QPointF a, b;
    };
    std::vector<DrawnPipe> pipes;
    std::vector<std::pair<QPointF, QPointF>> segments;
    for (const PipeResult& p : c.pipes) {
        auto a = node_at.find(p.from), b = node_at.find(p.to);
        if (a == node_at.end() || b == node_at.end()) continue;
        pipes.push_back({&p, a->second, b->second});
        segments.emplace_back(a->second, b->second);
    }
    std::vector<QPointF> nodes;
    for (const auto& [name, p] : node_at) nodes.push_back(p);
    NetworkSheet record;
    record.page = page;
    record.x_mm = centre.x();
    record.y_mm = centre.y();
    record.x_m = (x0 + x1) / 2;
    record.y_m = (y0 + y1) / 2;
    record.mm_per_m = mm_per_m;
    record.scale = scale;
    record.case_name = c.case_name;
    for (const DrawnPipe& d : pipes) {
        const ValueClass* k = pipe_class(*d.pipe);
        record.pipes.push_back(
            {d.a.x(), d.a.y(), d.b.x(), d.b.y(), k ? k->cad_colour : kLayerColour});
    }
    // What labels must keep clear of besides nodes and pipes: the source's
    // square and the device marks.
    std::vector<QRectF> symbols;
    auto keep_symbol = [&](const QRectF& r) {
        symbols.push_back(r);
        record.symbols.push_back({r.left(), r.top(), r.width(), r.height()});
    };

    // Pipes, arrows and devices.
    for (const DrawnPipe& d : pipes) {
        const QColor verdict = pipe_colour(d.pipe->section);
        const bool bad = verdict != kInk;
        const ValueClass* k = pipe_class(*d.pipe);
        const QColor colour = k ? rgb(k->colour) : verdict;
        s.pen(colour, bad ? 0.6 : 0.4);
        s.line(d.a, d.b);
        const QPointF v = d.b - d.a;
        const double len = std::hypot(v.x(), v.y());
        if (len < 1e-9) continue;
        const QPointF dir = v / len;
        if (auto dev = device.find(d.pipe->section); dev != device.end()) {
            // On the pipe beside the end node of the device's route position,
            // clear of the node; on a pipe too short for that, smaller and in
            // the middle.
            const bool at_b = dev->second->to == d.pipe->to;
            const QPointF end = at_b ? d.b : d.a;
            const QPointF back = at_b ? -dir : dir;
            const double clear = kNodeRadius + kDeviceHalf + 0.4;
            const double size = std::min(1.0, len / (2 * clear));
            const QPointF centre = end + back * std::max(clear * size, len / 2 * (size < 1));
            const bool pump = dev->second->device_label.find("ブ") == 0;
            device_mark(s, centre, dir, pump, size);
            record.marks.push_back({pump ? SheetMark::Kind::Pump : SheetMark::Kind::Valve,
                                    centre.x(), centre.y(), kDeviceHalf * size, dir.x(), dir.y()});
            const double half = kDeviceHalf * size;
            keep_symbol({centre.x() - half, centre.y() - half, 2 * half, 2 * half});
        }
        if (d.pipe->flow != 0 && len > 6)
            arrow(s, d.a + v * 0.5 + (d.pipe->flow > 0 ? dir : -dir) * 1.1,
                  d.pipe->flow > 0 ? dir : -dir, colour);
    }
    // Nodes; the source as a square of its own colour.
    for (const NodeResult& n : c.nodes) {
        auto it = node_at.find(n.name);
        if (it == node_at.end()) continue;
        const QPointF at_node = it->second;
        if (n.source) {
            const QRectF square(at_node.x() - kSourceHalf, at_node.y() - kSourceHalf,
                                2 * kSourceHalf, 2 * kSourceHalf);
            s.pen(kSource, 0.4);
            s.painter().setBrush(kSourceFill);
            s.painter().drawRect(s.rect(square));
            keep_symbol(square);
            record.marks.push_back(
                {SheetMark::Kind::Source, at_node.x(), at_node.y(), kSourceHalf, 1, 0});
            continue;
        }
        auto f = node_fault.find(n.name);
        const ValueClass* k = node_class(n);
        const QColor colour = k                       ? rgb(k->colour)
                              : f == node_fault.end() ? kOk
                              : f->second->low        ? kLow
                                                      : kHigh;
        s.pen(kInk, 0.2);
        s.painter().setBrush(colour);
        s.painter().drawEllipse(s.rect({at_node.x() - kNodeRadius, at_node.y() - kNodeRadius,
                                        2 * kNodeRadius, 2 * kNodeRadius}));
        record.symbols.push_back({at_node.x() - kNodeRadius, at_node.y() - kNodeRadius,
                                  2 * kNodeRadius, 2 * kNodeRadius});
        record.marks.push_back({SheetMark::Kind::Node, at_node.x(), at_node.y(), kNodeRadius, 1, 0,
                                k ? k->cad_colour : kLayerColour});
    }

    // The labels: pipes first (they must stay near their pipe), then nodes.
    std::vector<PlannedLabel> labels;
    for (const DrawnPipe& d : pipes) {
        const PipeResult& p = *d.pipe;
        std::vector<QString> lines{"φ" + q(fixed(p.diameter, 0)) + " L=" + q(fixed(p.length, 0)),
                                   q(fixed(std::fabs(p.flow), 3)) + " L/s"};
        if (auto dev = device.find(p.section); dev != device.end())
            lines.push_back(
                q(dev->second->device_label + " " + fixed(dev->second->device_change, 3) + " m"));
        const QPointF a = d.a, b = d.b, v = d.b - d.a;
        const double len = std::max(std::hypot(v.x(), v.y()), 1e-9);
        const QPointF dir = v / len, n(-dir.y(), dir.x());
        labels.push_back({lines,
                          {pipe_colour(p.section)},
                          [a, v, n](QSizeF size) {
                              std::vector<QRectF> c;
                              for (double gap : {0.6, 2.0, 4.0, 7.0, 11.0, 16.0})
                                  for (double t : {0.5, 0.35, 0.65, 0.2, 0.8})
                                      for (double side : {1.0, -1.0}) {
                                          const QPointF nn = n * side;
                                          const double half = std::fabs(nn.x()) * size.width() / 2 +
                                                              std::fabs(nn.y()) * size.height() / 2;
                                          c.push_back(
                                              rect_centred(a + v * t + nn * (gap + half), size));
                                      }
                              return c;
                          },
                          [a, b](const QRectF& r) { return nearest_on_segment(a, b, r.center()); },
                          0});
    }
    for (const NodeResult& n : c.nodes) {
        auto it = node_at.find(n.name);
        if (it == node_at.end()) continue;
        auto f = node_fault.find(n.name);
        const QColor colour = n.source                ? kSource
                              : f == node_fault.end() ? kInk
                              : f->second->low        ? kLow
                                                      : kHigh;
        const QPointF c0 = it->second;
        const double radius = n.source ? kSourceHalf * std::sqrt(2.0) : kNodeRadius;
        labels.push_back({{q((n.source ? "配水池 " : "") + n.name), "地盤 " + q(fixed(n.ground, 3)),
                           "有効 " + q(fixed(n.effective, 3))},
                          {colour, colour},
                          [c0, radius](QSizeF size) {
                              std::vector<QRectF> c;
                              const double w = size.width(), h = size.height();
                              for (double gap : {0.5, 2.0, 4.0, 7.0, 11.0, 16.0, 22.0}) {
                                  const double r = radius + gap;
                                  c.push_back({c0.x() + r, c0.y() - h - r * 0.3, w, h});
                                  c.push_back({c0.x() + r, c0.y() + r * 0.3, w, h});
                                  c.push_back({c0.x() - r - w, c0.y() - h - r * 0.3, w, h});
                                  c.push_back({c0.x() - r - w, c0.y() + r * 0.3, w, h});
                                  c.push_back({c0.x() - w / 2, c0.y() - r - h, w, h});
                                  c.push_back({c0.x() - w / 2, c0.y() + r, w, h});
                                  c.push_back({c0.x() + r, c0.y() - h / 2, w, h});
                                  c.push_back({c0.x() - r - w, c0.y() - h / 2, w, h});
                              }
                              return c;
                          },
                          [c0](const QRectF&) { return c0; },
                          radius});
    }
    crowded += LabelPainter(s, labels, segments, nodes, symbols, record).paint();

    legend_network(s, in, c, scale, classes, record);
    title_block(s, "管網図", in, c.case_name, {"縮尺", scale_text(scale) + " (A3)"});
    summary_sheets.push_back(std::move(record));
}

// -- The profile page ------------------------------------------------------

// A step for the axis ticks: 1, 2 or 5 x 10^k, about `span` / 8.
double tick_step(double span) {
    const double raw = std::max(span / 8, 1e-3);
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    for (double f : {1.0, 2.0, 5.0, 10.0})
        if (f * decade >= raw) return f * decade;
    return 10 * decade;
}

// One sheet of a grade profile: the stations of a stretch of a path.
struct ProfileSheet {
    const CaseResults* c = nullptr;
    std::string heading;                  // the path: where from, where to
    std::vector<std::string> title_rows;  // key, value pairs for the title block
    std::vector<ProfilePoint> pts;
};

// At most this many stations on one sheet, so that the table under the graph
// keeps a column of legible width for each.
constexpr int kStationsPerSheet = 30;

// The sheets of one path: its stations cut into runs of at most
// kStationsPerSheet, each run starting at the station the last one ended at.
void add_profile_sheets(std::vector<ProfileSheet>& sheets, const CaseResults& c,
                        const std::string& heading, std::vector<std::string> title_rows,
                        const std::vector<ProfilePoint>& pts) {
    if (pts.size() < 2) return;
    std::vector<size_t> stations;
    for (size_t i = 0; i < pts.size(); ++i)
        if (!pts[i].node.empty()) stations.push_back(i);
    const size_t runs =
        stations.size() <= 1 ? 1 : (stations.size() - 2) / (kStationsPerSheet - 1) + 1;
    for (size_t k = 0; k < runs; ++k) {
        const size_t first = stations[k * (kStationsPerSheet - 1)];
        const size_t last =
            k + 1 == runs
                ? pts.size() - 1
                : stations[std::min(stations.size() - 1, (k + 1) * (kStationsPerSheet - 1))];
        ProfileSheet sheet{&c, heading, title_rows, {pts.begin() + first, pts.begin() + last + 1}};
        if (runs > 1) {
            sheet.title_rows.push_back("図面");
            sheet.title_rows.push_back(std::to_string(k + 1) + " / " + std::to_string(runs));
        }
        sheets.push_back(std::move(sheet));
    }
}

// Paints a profile sheet: the levels against the length along the path, the
// stretches where the effective head falls short of the minimum emphasised,
// the devices with their notes clear of every line, and under the graph the
// table of the stations (測点 to 損失), one column each.
class ProfilePainter {
  public:
    ProfilePainter(Sheet& s, const DrawingInput& in, const ProfileSheet& sheet)
        : s_(s),
          in_(in),
          sheet_(sheet),
          pts_(sheet.pts),
          minimum_(minimum_of(in, sheet.c->case_no)) {}

    void paint() {
        choose_scales();
        axes();
        station_lines();
        shortfall();
        level_lines();
        devices();
        table();
        legend();
    }

  private:
    static constexpr double kRow = 6.2;  // mm, a row of the table
    const QRectF plot_{kMargin + 26, kMargin + 12, kSheetW - 2 * kMargin - 40, 140};

    double X(double station) const { return plot_.left() + (station - start_) * 1000 / h_scale_; }
    double Y(double level) const { return plot_.bottom() - (level - base_) * 1000 / v_scale_; }
    double min_line(const ProfilePoint& p) const { return p.ground + minimum_.head; }

    void choose_scales() {
        start_ = pts_.front().station;
        double lo = pts_.front().ground, hi = pts_.front().grade;
        for (const ProfilePoint& p : pts_) {
            lo = std::min({lo, p.ground, p.grade, p.static_level});
            hi = std::max({hi, p.ground, p.grade, p.static_level, min_line(p)});
        }
        total_ = std::max(pts_.back().station - start_, 1.0);
        h_scale_ = standard_scale(total_ * 1000 / plot_.width());
        const double span = std::max(hi - lo, 1.0);
        // The vertical scale: the next standard one at which the levels fit
        // above a base on a whole tick.
        v_scale_ = standard_scale(span * 1.1 * 1000 / plot_.height());
        for (int tries = 0; tries < 8; ++tries) {
            step_ = tick_step(plot_.height() * v_scale_ / 1000);
            base_ = std::floor((lo - span * 0.05) / step_) * step_;
            if (base_ + plot_.height() * v_scale_ / 1000 >= hi + span * 0.02) break;
            v_scale_ = standard_scale(v_scale_ * 1.01);
        }
    }

    void axes() {
        s_.text({kMargin + 4, kMargin + 2}, q(sheet_.heading), 4, kInk, true);
        s_.pen(kInk, 0.3);
        s_.line(plot_.bottomLeft(), plot_.topLeft());
        s_.line(plot_.bottomLeft(), {X(start_ + total_), plot_.bottom()});
        for (double level = base_; Y(level) >= plot_.top() - 1e-9; level += step_) {
            s_.pen(QColor(200, 200, 200), 0.1);
            s_.line({plot_.left(), Y(level)}, {X(start_ + total_), Y(level)});
            const QString t = q(fixed(level, step_ < 1 ? 1 : 0));
            s_.text({plot_.left() - 2 - s_.text_size(t, 2.4).width(), Y(level) - 1.4}, t, 2.4,
                    kInk);
            lines_.push_back({{plot_.left(), Y(level)}, {X(start_ + total_), Y(level)}});
        }
        s_.text({plot_.left() - 22, plot_.top() - 4.5}, "標高 (m)", 2.6, kInk);
    }

    void station_lines() {
        for (const ProfilePoint& p : pts_) {
            if (p.node.empty()) continue;
            const QPointF top(X(p.station), Y(std::max(p.grade, p.static_level)));
            s_.pen(QColor(160, 160, 160), 0.15, Qt::DashLine);
            s_.line({X(p.station), plot_.bottom()}, top);
            lines_.push_back({{X(p.station), plot_.bottom()}, top});
        }
    }

    // Where the grade runs below the minimum line, the gap between them is
    // filled in the failing colour.
    void shortfall() {
        QPainterPath area;
        for (size_t i = 1; i < pts_.size(); ++i) {
            const ProfilePoint &a = pts_[i - 1], &b = pts_[i];
            if (a.station == b.station || a.source || b.source) continue;
            const double da = a.grade - min_line(a), db = b.grade - min_line(b);
            if (da >= 0 && db >= 0) continue;
            // The part of the stretch below: from where the lines cross.
            double t0 = 0, t1 = 1;
            if (da >= 0) t0 = da / (da - db);
            if (db >= 0) t1 = da / (da - db);
            auto at = [&](double t, bool grade) {
                const double st = a.station + (b.station - a.station) * t;
                const double level = grade ? a.grade + (b.grade - a.grade) * t
                                           : min_line(a) + (min_line(b) - min_line(a)) * t;
                return s_.at(X(st), Y(level));
            };
            QPolygonF poly;
            poly << at(t0, true) << at(t1, true) << at(t1, false) << at(t0, false);
            area.addPolygon(poly);
            area.closeSubpath();
            short_ = true;
        }
        if (!short_) return;
        s_.painter().setPen(Qt::NoPen);
        s_.painter().setBrush(QColor(255, 150, 150, 150));
        s_.painter().drawPath(area);
    }

    template <typename Level>
    void polyline(const QColor& colour, double width, Qt::PenStyle style, Level level) {
        s_.pen(colour, width, style);
        s_.painter().setBrush(Qt::NoBrush);
        QPainterPath path;
        for (size_t i = 0; i < pts_.size(); ++i) {
            const QPointF pt(X(pts_[i].station), Y(level(pts_[i])));
            if (i == 0)
                path.moveTo(s_.at(pt));
            else {
                path.lineTo(s_.at(pt));
                lines_.push_back({{X(pts_[i - 1].station), Y(level(pts_[i - 1]))}, pt});
            }
        }
        s_.painter().drawPath(path);
    }

    void level_lines() {
        polyline(kMinLine, 0.35, Qt::DotLine, [&](const ProfilePoint& p) { return min_line(p); });
        polyline(kGround, 0.5, Qt::SolidLine, [](const ProfilePoint& p) { return p.ground; });
        polyline(kStatic, 0.4, Qt::DashLine, [](const ProfilePoint& p) { return p.static_level; });
        polyline(kGrade, 0.6, Qt::SolidLine, [](const ProfilePoint& p) { return p.grade; });
    }

    bool hits_a_line(const QRectF& r) const {
        if (!plot_.adjusted(-1, -1, 1, 1).contains(r)) return true;
        for (const auto& [a, b] : lines_)
            if (segment_hits_rect(a, b, r)) return true;
        for (const QRectF& other : notes_)
            if (other.intersects(r)) return true;
        return false;
    }

    // A device's mark on the grade where it jumps, and its note in the first
    // place near it that no line crosses, joined to the mark by a leader where
    // it stands off.
    void devices() {
        for (size_t i = 1; i < pts_.size(); ++i) {
            const ProfilePoint &before = pts_[i - 1], &after = pts_[i];
            if (after.device.empty() || before.station != after.station) continue;
            const QPointF mark(X(after.station), (Y(after.grade) + Y(before.grade)) / 2);
            device_mark(s_, mark, {0, 1}, after.device.find("ブ") == 0);
            const QString note = q(after.device + " " + fixed(after.device_change, 3) +
                                   " m → 動水位 " + fixed(after.grade, 3) + " m");
            const QSizeF size = s_.text_size(note, 2.4);
            QRectF place;
            bool found = false;
            for (double dy : {0.0, -5.0, 5.0, -10.0, 10.0, -16.0, 16.0, -24.0, 24.0, -34.0, 34.0})
                for (double side : {1.0, -1.0}) {
                    const double x = side > 0 ? mark.x() + 3 : mark.x() - 3 - size.width();
                    const QRectF r(x, mark.y() + dy - size.height() / 2, size.width(),
                                   size.height());
                    if (!found && !hits_a_line(r.adjusted(-0.4, -0.4, 0.4, 0.4))) {
                        place = r;
                        found = true;
                    }
                }
            if (!found)
                place =
                    QRectF(mark.x() + 3, mark.y() - size.height() / 2, size.width(), size.height());
            notes_.push_back(place);
            // A white ground under the note, so that it reads clearly even
            // where no clear place was found.
            s_.painter().setPen(Qt::NoPen);
            s_.painter().setBrush(Qt::white);
            s_.painter().drawRect(s_.rect(place.adjusted(-0.3, -0.2, 0.3, 0.2)));
            const QPointF near = nearest_in_rect(place, mark);
            if (std::hypot(near.x() - mark.x(), near.y() - mark.y()) > 3.5) {
                s_.pen(QColor(90, 90, 90), 0.12);
                s_.line(mark, near);
            }
            s_.text(place.topLeft(), note, 2.4, kInk);
        }
    }

    // The table: one row per item, one column per station, each column joined
    // to its station on the axis by a thin line.
    void table() {
        std::vector<const ProfilePoint*> stations;
        for (const ProfilePoint& p : pts_)
            if (!p.node.empty()) stations.push_back(&p);
        const char* heads[] = {"測点",       "単距離 (m)", "追加距離 (m)",
                               "地盤高 (m)", "動水位 (m)", "有効水頭 (m)",
                               "口径 (mm)",  "流量 (L/s)", "損失 (m)"};
        constexpr int kRows = static_cast<int>(std::size(heads));
        const double top = plot_.bottom() + 7;
        const double left = kMargin + 2, first = plot_.left();
        const double width = std::min(plot_.width() / static_cast<double>(stations.size()), 30.0);
        const double right = first + width * static_cast<double>(stations.size());
        s_.pen(kInk, 0.25);
        s_.painter().setBrush(Qt::NoBrush);
        for (int r = 0; r <= kRows; ++r) s_.line({left, top + r * kRow}, {right, top + r * kRow});
        s_.line({left, top}, {left, top + kRows * kRow});
        for (size_t k = 0; k <= stations.size(); ++k)
            s_.line({first + width * k, top}, {first + width * k, top + kRows * kRow});
        for (int r = 0; r < kRows; ++r)
            s_.text({left + 1, top + r * kRow + 1.6}, heads[r], 2.3, kInk);
        for (size_t k = 0; k < stations.size(); ++k) {
            const ProfilePoint& p = *stations[k];
            const double centre = first + width * (static_cast<double>(k) + 0.5);
            s_.pen(QColor(120, 120, 120), 0.12);
            s_.line({X(p.station), plot_.bottom()}, {centre, top});
            const bool low = !p.source && p.effective < minimum_.head;
            const bool first_station = k == 0;
            const std::string cells[] = {
                p.node,
                p.pipe && !first_station ? fixed(p.length, 0) : "",
                fixed(p.station, 0),
                fixed(p.ground, 3),
                fixed(p.grade, 3),
                fixed(p.effective, 3),
                p.pipe && !first_station ? fixed(p.diameter, 0) : "",
                p.pipe && !first_station ? fixed(p.flow, 3) : "",
                p.pipe && !first_station ? fixed(p.loss, 3) : "",
            };
            for (int r = 0; r < kRows; ++r) {
                const QString t = q(cells[r]);
                // A text wider than its column is set smaller to fit.
                double mm = 2.3;
                const double w = s_.text_size(t, mm).width();
                if (w > width - 1) mm = std::max(1.2, mm * (width - 1) / w);
                const double tw = s_.text_size(t, mm).width();
                const bool emphasise = r == 5 && low;
                s_.text({centre - tw / 2, top + r * kRow + (kRow - mm * 1.25) / 2}, t, mm,
                        emphasise ? kLow : kInk, emphasise);
            }
        }
    }

    void legend() {
        s_.box(kLegend, 0.35);
        double x = kLegend.left() + 3, y = kLegend.top() + 3;
        auto entry = [&](const QColor& colour, Qt::PenStyle style, const std::string& text) {
            s_.pen(colour, 0.5, style);
            s_.line({x, y + 1.4}, {x + 12, y + 1.4});
            s_.text({x + 14, y}, q(text), 2.6, kInk);
            y += 4.4;
        };
        entry(kGrade, Qt::SolidLine, "動水位 (m)");
        entry(kStatic, Qt::DashLine, "静水位 (m)");
        entry(kGround, Qt::SolidLine, "地盤高 (m)");
        entry(kMinLine, Qt::DotLine,
              std::string(minimum_.fire ? "火災時の最小動水圧 " : "最小動水圧 ") +
                  pressure_text(minimum_.pressure, minimum_.head) + " (地盤高 + " +
                  fixed(minimum_.head, 3) + " m)");
        s_.painter().setPen(Qt::NoPen);
        s_.painter().setBrush(QColor(255, 150, 150, 150));
        s_.painter().drawRect(s_.rect({x, y + 0.2, 12, 2.4}));
        s_.text({x + 14, y}, "有効水頭が最小動水圧に満たない区間", 2.6, kInk);
        y += 4.4;
        s_.text({x, y}, "横軸: 始点からの延長 (m)", 2.6, kInk);
        std::vector<std::string> rows = sheet_.title_rows;
        rows.push_back("縮尺");
        rows.push_back("横 " + scale_text(h_scale_) + "  縦 " + scale_text(v_scale_));
        title_block(s_, "動水勾配線図", in_, sheet_.c->case_name, rows);
    }

    Sheet& s_;
    const DrawingInput& in_;
    const ProfileSheet& sheet_;
    const std::vector<ProfilePoint>& pts_;
    const CaseMinimum minimum_;
    double start_ = 0, total_ = 1, h_scale_ = 1, v_scale_ = 1, step_ = 1, base_ = 0;
    bool short_ = false;
    std::vector<std::pair<QPointF, QPointF>> lines_;  // mm, what notes keep clear of
    std::vector<QRectF> notes_;
};

// The index of labels of a dense network sheet: its entries in columns, as
// many pages as they need.
class IndexPages {
  public:
    static constexpr double kText = 2.4, kRow = 4.2, kColumn = 99;  // mm

    static int rows_per_column() { return static_cast<int>((kArea.height() - 10) / kRow); }
    static int per_page() { return rows_per_column() * static_cast<int>(kArea.width() / kColumn); }
    static int pages(const NetworkSheet& sheet) {
        const int n = static_cast<int>(sheet.index.size());
        return n == 0 ? 0 : (n + per_page() - 1) / per_page();
    }

    // The page `part` (from 0) of the sheet's index.
    static void paint(Sheet& s, const DrawingInput& in, const NetworkSheet& sheet, int part) {
        const int parts = pages(sheet);
        s.text({kArea.left(), kArea.top()},
               q("注記一覧 (管網図 " + std::to_string(sheet.page) + " ページの " + kIndexMark +
                 " 番号の注記)"),
               4, kInk, true);
        const size_t first = static_cast<size_t>(part * per_page());
        const size_t last = std::min(sheet.index.size(), first + static_cast<size_t>(per_page()));
        for (size_t i = first; i < last; ++i) {
            const int at = static_cast<int>(i - first);
            const double x = kArea.left() + kColumn * (at / rows_per_column());
            const double y = kArea.top() + 10 + kRow * (at % rows_per_column());
            const IndexEntry& e = sheet.index[i];
            std::string text;
            for (const std::string& line : e.lines) text += (text.empty() ? "" : "  ") + line;
            s.text({x, y}, q(kIndexMark + std::to_string(e.number)), kText, kInk, true);
            s.text({x + 10, y}, q(text), kText, kInk);
        }
        std::vector<std::string> rows{"縮尺", scale_text(sheet.scale) + " (A3)"};
        if (parts > 1) {
            rows.push_back("図面");
            rows.push_back(std::to_string(part + 1) + " / " + std::to_string(parts));
        }
        title_block(s, "注記一覧", in, sheet.case_name, rows);
    }
};

// Paints every page into `out`: per case its network sheet and the index of
// its labels when it has one, then the profiles. An SVG is made
// `svg_pages` pages high. Returns the pages painted.
int paint_pages(const DrawingInput& in, const std::vector<const CaseResults*>& cases,
                const std::vector<ProfileSheet>& profiles, DrawingFormat format, int svg_pages,
                DrawingSummary& summary, QByteArray& out,
                std::vector<QPicture>* pictures = nullptr) {
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    std::unique_ptr<QPdfWriter> pdf;
    std::unique_ptr<QSvgGenerator> svg;
    QPainter painter;
    double k = 0;
    if (format != DrawingFormat::Svg) {
        // A DXF is made from the sheets as painted here, so that its labels
        // stand where the placement put them; the PDF bytes are left unused.
        pdf = std::make_unique<QPdfWriter>(&buffer);
        pdf->setCreator(QStringLiteral("pna"));
        pdf->setTitle(q(in.results->project_name));
        pdf->setResolution(600);
        pdf->setPageLayout(QPageLayout(QPageSize(QPageSize::A3), QPageLayout::Landscape,
                                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        if (!painter.begin(pdf.get())) throw std::runtime_error("PDF を描けません");
        k = 600 / 25.4;
    } else {
        // SVG has no pages: they stand one under the other, 0.1 mm a unit.
        svg = std::make_unique<QSvgGenerator>();
        svg->setOutputDevice(&buffer);
        svg->setTitle(q(in.results->project_name));
        const QSize size(static_cast<int>(kSheetW * 10),
                         static_cast<int>(kSheetH * 10) * std::max(svg_pages, 1));
        svg->setSize(size);
        svg->setViewBox(QRect(QPoint(0, 0), size));
        svg->setResolution(254);
        if (!painter.begin(svg.get())) throw std::runtime_error("SVG を描けません");
        k = 10;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    if (pictures) {
        // Each page recorded on its own, at the PDF's resolution.
        painter.end();
        pdf.reset();
    }
    int page = 0;
    auto next_sheet = [&]() {
        if (pictures) {
            if (page > 0) painter.end();
            pictures->emplace_back();
            painter.begin(&pictures->back());
            painter.setRenderHint(QPainter::Antialiasing);
        } else if (pdf && page > 0) {
            pdf->newPage();
        }
        Sheet s(painter, k, svg ? kSheetH * page : 0);
        ++page;
        return s;
    };
    for (const CaseResults* c : cases) {
        {
            Sheet s = next_sheet();
            network_page(s, in, *c, page, summary.crowded_labels, summary.network_sheets);
        }
        ++summary.network_pages;
        for (int part = 0; part < IndexPages::pages(summary.network_sheets.back()); ++part) {
            Sheet s = next_sheet();
            IndexPages::paint(s, in, summary.network_sheets.back(), part);
            ++summary.index_pages;
        }
    }
    for (const ProfileSheet& p : profiles) {
        Sheet s = next_sheet();
        ProfilePainter(s, in, p).paint();
        ++summary.profile_pages;
    }
    painter.end();
    summary.pages = page;
    return page;
}

}  // namespace

DrawingSummary draw_results(const DrawingInput& in, DrawingFormat format, std::string& bytes) {
    return draw_results(in, format, bytes, nullptr);
}

std::vector<QPicture> page_pictures(const DrawingInput& in) {
    std::string bytes;
    std::vector<QPicture> pictures;
    draw_results(in, DrawingFormat::Pdf, bytes, &pictures);
    return pictures;
}

DrawingSummary draw_results(const DrawingInput& in, DrawingFormat format, std::string& bytes,
                            std::vector<QPicture>* pictures) {
    if (!in.results || !in.positions) throw std::runtime_error("管網図の材料がありません");
    // In case order (the module carries no code of the results model).
    std::vector<const CaseResults*> cases;
    for (const CaseResults& c : in.results->cases) cases.push_back(&c);
    std::stable_sort(cases.begin(), cases.end(), [](const CaseResults* a, const CaseResults* b) {
        return a->case_no < b->case_no;
    });
    // Per case: the path from the source to the least favourable node, the
    // paths the user named, then every open route.
    std::vector<ProfileSheet> profiles;
    for (const CaseResults* c : cases) {
        const CaseMinimum m = minimum_of(in, c->case_no);
        const std::string worst = least_favourable_node(*c, m.head);
        const std::vector<std::string> to_worst =
            worst.empty() ? std::vector<std::string>() : supply_path(*c, worst);
        if (to_worst.size() >= 2) {
            const NodeResult* w = nullptr;
            for (const NodeResult& n : c->nodes)
                if (n.name == worst) w = &n;
            add_profile_sheets(
                profiles, *c,
                "配水池 " + to_worst.front() + " → 最も不利な節点 " + worst + " (有効水頭 " +
                    fixed(w->effective, 3) + " m、最小 " + fixed(m.head, 3) + " m)",
                {"経路", "配水池から最も不利な節点まで"}, path_profile(*c, to_worst));
        }
        for (const std::vector<std::string>& names : in.profile_paths) {
            std::vector<std::string> path;
            try {
                path = path_through(*c, names);
            } catch (const std::exception& e) {
                throw std::runtime_error(std::string("--profile の経路: ") + e.what());
            }
            add_profile_sheets(profiles, *c, path.front() + " → " + path.back(),
                               {"経路", "指定 " + path.front() + " → " + path.back()},
                               path_profile(*c, path));
        }
        for (const RouteResult& r : c->routes)
            if (r.open)
                add_profile_sheets(profiles, *c,
                                   "管網 NO" + std::to_string(r.number) + "  " + r.start_name +
                                       " → " +
                                       (r.positions.empty() ? r.start_name : r.positions.back().to),
                                   {"管網", "NO" + std::to_string(r.number)}, route_profile(*c, r));
    }
    // A CAD drawing holds the network sheets only.
    if (format == DrawingFormat::Dxf) profiles.clear();
    if (cases.empty() && profiles.empty())
        throw std::runtime_error("管網図に描くケースがありません");

    DrawingSummary summary;
    QByteArray painted;
    // An SVG image is as high as its pages, which must be known before it is
    // painted: when indexes of labels add pages, it is painted again (the
    // placement is the same every time, so once is enough).
    int svg_pages = static_cast<int>(cases.size() + profiles.size());
    for (int pass = 0; pass < 2; ++pass) {
        summary = DrawingSummary{};
        painted.clear();
        const int pages =
            paint_pages(in, cases, profiles, format, svg_pages, summary, painted, pictures);
        if (format != DrawingFormat::Svg || pages == svg_pages) break;
        svg_pages = pages;
    }
    if (format == DrawingFormat::Dxf) {
        const SheetFrame frame{kFrame.left(), kFrame.top(), kFrame.width(), kFrame.height(),
                               kTitle.left(), kTitle.top(), kTitle.width(), kTitle.height()};
        bytes = dxf_network_sheets(summary.network_sheets, frame, in.results->project_name,
                                   in.data_file, in.date);
        return summary;
    }
    bytes.assign(painted.constData(), static_cast<size_t>(painted.size()));
    return summary;
}

}  // namespace pna::drawing
