/*
 * Draws a network's nodes and pipes for one case of a run, placing drawing coordinates on screen
 * through scale_ and origin_ with the y axis flipped. set_run, set_case and set_colouring store
 * their input and call rebuild, which turns the case into NodeMark and PipeMark lists with colours
 * and prepared labels; paintEvent only places those marks, so any change to the run, the case or
 * the colouring has to pass through rebuild. node_index_ maps each node name to its slot in
 * nodes_, and pipes, picking and dragging all find their end points through it. The mouse handlers
 * share press_, last_drag_ and dragged_ to tell a click from a pan or a node drag.
 */
#include "app/gui/workspace/network_map.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/gui/qt_text.h"
#include "app/gui/workspace/map_colours.h"

namespace pna::gui {

namespace {

// Sizes on screen, in pixels.
constexpr double kNodeRadius = 4.5;
constexpr double kSourceHalf = 7;
constexpr double kPickNode = 8;  // a click this near a node picks it
// Nodes are tested first in item_at, so inside kPickNode of a node a pipe is never picked.
constexpr double kPickPipe = 5;  // ... this near a pipe
constexpr double kArrow = 6;
constexpr double kMargin = 40;

// Projects p onto segment ab as a fraction t of its length, clamped to [0, 1] so a point past
// either end is measured to that end; a zero-length segment gives t = 0, the distance to a.
// Example: a = (0, 0), b = (10, 0), p = (15, 3) gives t = 1.5, clamped to 1, and a distance of
// hypot(5, 3) ≈ 5.83.
double distance_to_segment(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    double t = len2 > 0 ? QPointF::dotProduct(p - a, ab) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

}  // namespace

NetworkMap::NetworkMap(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("network_map"));
    // Tracking lets mouseMoveEvent run with no button held, which the hover cursor in its last
    // lines needs.
    setMouseTracking(true);
    setMinimumSize(200, 150);
    setAutoFillBackground(false);
}

void NetworkMap::set_run(RunSnapshot* run) {
    // case_ and changes_ point into the previous run's results, so they are dropped here and the
    // caller has to call set_case again.
    run_ = run;
    case_ = nullptr;
    changes_ = nullptr;
    // A null run counts as an empty node list; fit then returns at once because run_ is null.
    const std::vector<std::string> nodes = run ? run->net.nodes : std::vector<std::string>{};
    // The view is refitted, and any zoom or pan dropped, only when the node list differs from the
    // one last fitted, so a run of the same network keeps the user's view.
    if (nodes != fitted_nodes_) {
        fitted_nodes_ = nodes;
        user_view_ = false;
        fit();
    }
    rebuild();
}

void NetworkMap::set_case(const CaseResults* c, const CaseChanges* changes) {
    case_ = c;
    changes_ = changes;
    rebuild();
}

void NetworkMap::set_colouring(MapColouring colouring) {
    colouring_ = colouring;
    rebuild();
}

void NetworkMap::set_labels(bool on) {
    labels_ = on;
    update();
}

void NetworkMap::select(const MapItem& item) {
    selected_ = item;
    update();
}

void NetworkMap::fit() {
    // With no run or no positions the view stays as it is.
    if (!run_ || run_->positions.empty()) return;
    double x0 = std::numeric_limits<double>::max(), y0 = x0;
    double x1 = std::numeric_limits<double>::lowest(), y1 = x1;
    for (const auto& [name, p] : run_->positions) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // The usable area is the widget less kMargin on each side, floored at 1 pixel so a tiny widget
    // still gives a positive scale.
    const double w = std::max(1.0, width() - 2 * kMargin);
    const double h = std::max(1.0, height() - 2 * kMargin);
    // The largest scale that fits both extents, each floored at 1 metre so a single node or a
    // straight line of nodes doesn't divide by zero. Example: a 200 by 100 m network in a 480 by
    // 280 px widget gives w = 400, h = 200 and scale_ = min(2, 2) = 2 px per metre.
    scale_ = std::min(w / std::max(x1 - x0, 1.0), h / std::max(y1 - y0, 1.0));
    // The middle of the network in the middle of the map.
    origin_ =
        QPointF(width() / 2.0 - (x0 + x1) / 2 * scale_, height() / 2.0 + (y0 + y1) / 2 * scale_);
    update();
}

QPointF NetworkMap::to_screen(const drawing::Point& p) const {
    // Screen y grows downward, so metres in y are subtracted; to_metres undoes exactly this.
    return {origin_.x() + p.x * scale_, origin_.y() - p.y * scale_};
}

drawing::Point NetworkMap::to_metres(const QPointF& p) const {
    // Needs scale_ non-zero; it starts at 1, and fit and wheelEvent only ever make it a positive
    // number.
    return {(p.x() - origin_.x()) / scale_, (origin_.y() - p.y()) / scale_};
}

QPointF NetworkMap::node_point(const std::string& node) const {
    const auto it = node_index_.find(node);
    // A node not on the map gives the point (0, 0).
    return it == node_index_.end() ? QPointF() : to_screen(nodes_[it->second].at);
}

QPointF NetworkMap::pipe_point(const std::string& key) const {
    // A linear scan; the first mark with the key wins, and an unknown key gives (0, 0).
    for (const PipeMark& p : pipes_)
        if (p.key == key) return (node_point(p.from) + node_point(p.to)) / 2;
    return {};
}

// The marks of the case: every node and pipe with its colour and label, so
// that a frame only places them.
void NetworkMap::rebuild() {
    nodes_.clear();
    pipes_.clear();
    node_index_.clear();
    classes_ = {};
    // Without a run or a case the lists stay empty and paintEvent shows its no-results text.
    if (!run_ || !case_) {
        update();
        return;
    }
    // The checks of this case only, by node name and by section; emplace keeps the first entry if
    // a key repeats.
    std::map<std::string, const NodeCheck*> node_checks;
    std::map<int, const PipeCheck*> pipe_checks;
    for (const NodeCheck& n : run_->check.nodes)
        if (n.case_no == case_->case_no) node_checks.emplace(n.node, &n);
    for (const PipeCheck& p : run_->check.pipes)
        if (p.case_no == case_->case_no) pipe_checks.emplace(p.section, &p);
    std::map<std::string, DeviceKind> devices;
    // Devices are keyed by pipe_key, the same key as PipeMark::key, so a pipe finds its device by
    // lookup.
    for (const PipeDevice& d : run_->devices) devices.emplace(pipe_key(d.from, d.to), d.kind);

    // Values are collected only for the colouring in use: magnitudes of velocity, so a reversed
    // flow classes the same as a forward one, or effective heads of non-source nodes. For the
    // pressure check the list stays empty.
    std::vector<double> values;
    if (colouring_ == MapColouring::EffectiveHead)
        for (const NodeResult& n : case_->nodes)
            if (!n.source) values.push_back(n.effective);
    if (colouring_ == MapColouring::Velocity)
        for (const PipeResult& p : case_->pipes) values.push_back(std::fabs(p.velocity));
    classes_ = drawing::value_classes(colouring_ == MapColouring::Velocity
                                          ? drawing::ValueQuantity::Velocity
                                          : drawing::ValueQuantity::EffectiveHead,
                                      values);

    const QColor plain(90, 90, 90);
    for (const NodeResult& n : case_->nodes) {
        const auto at = run_->positions.find(n.name);
        if (at == run_->positions.end()) continue;
        NodeMark m;
        m.name = n.name;
        m.at = at->second;
        m.source = n.source;
        m.changed = changes_ && changes_->nodes.count(n.name);
        switch (colouring_) {
            case MapColouring::EffectiveHead:
                m.colour = n.source ? plain : class_colour(classes_, n.effective);
                break;
            case MapColouring::Velocity:
                m.colour = plain;
                break;
            case MapColouring::PressureCheck: {
                const auto c = node_checks.find(n.name);
                m.colour = c == node_checks.end()
                               ? plain
                               : verdict_colour(c->second->source ? Verdict::NotJudged
                                                                  : worse(c->second->min_verdict,
                                                                          c->second->max_verdict));
                break;
            }
        }
        // Rich text, so the line break tag puts the effective head under the name.
        m.label.setText(q(n.name) + QStringLiteral("<br>") + QString::number(n.effective, 'f', 3));
        m.label.setTextFormat(Qt::RichText);
        // The index is recorded before push_back, so it equals the new mark's slot in nodes_.
        node_index_.emplace(m.name, nodes_.size());
        nodes_.push_back(std::move(m));
    }
    for (const PipeResult& p : case_->pipes) {
        // Keeping only pipes whose two ends are both in node_index_ is what lets paintEvent and
        // item_at call node_index_.at without a miss.
        if (!node_index_.count(p.from) || !node_index_.count(p.to)) continue;
        PipeMark m;
        m.key = pipe_key(p.from, p.to);
        m.from = p.from;
        m.to = p.to;
        m.flow = p.flow;
        m.changed = changes_ && changes_->pipes.count(m.key);
        const auto d = devices.find(m.key);
        if (d != devices.end()) m.device = d->second;
        switch (colouring_) {
            case MapColouring::EffectiveHead:
                // Effective-head colouring classes the nodes only; every pipe gets one grey.
                m.colour = QColor(120, 120, 120);
                break;
            case MapColouring::Velocity:
                m.colour = class_colour(classes_, std::fabs(p.velocity));
                break;
            case MapColouring::PressureCheck: {
                const auto c = pipe_checks.find(p.section);
                m.colour = c == pipe_checks.end() ? plain : verdict_colour(c->second->verdict);
                break;
            }
        }
        m.label.setText(QString::number(p.flow, 'f', 3));
        m.label.setTextFormat(Qt::PlainText);
        pipes_.push_back(std::move(m));
    }
    QFont small = font();
    // Pipe labels use 80 % of the widget's font, never under 6 points: 10 pt gives 8 pt, 7 pt
    // gives 6 pt.
    small.setPointSizeF(std::max(6.0, font().pointSizeF() * 0.8));
    // Laying out each static text once here leaves paintEvent only to draw it.
    for (NodeMark& n : nodes_) n.label.prepare(QTransform(), font());
    for (PipeMark& p : pipes_) p.label.prepare(QTransform(), small);
    update();
}

void NetworkMap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (nodes_.empty()) {
        p.setPen(Qt::gray);
        p.drawText(rect(), Qt::AlignCenter, QString::fromUtf8("結果がありません"));
        return;
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    // The view is widened by 50 px each way so marks that straddle the edge are still drawn.
    const QRectF view = QRectF(rect()).adjusted(-50, -50, 50, 50);

    // Pipes, with the changed ones under a halo.
    for (const PipeMark& m : pipes_) {
        const QPointF a = to_screen(nodes_[node_index_.at(m.from)].at);
        const QPointF b = to_screen(nodes_[node_index_.at(m.to)].at);
        // The pipe's box is padded by a pixel each way so a horizontal or vertical pipe, whose box
        // has no width or no height, still meets the view.
        if (!view.intersects(QRectF(a, b).normalized().adjusted(-1, -1, 1, 1))) continue;
        const bool selected = selected_.kind == MapItemKind::Pipe && selected_.key == m.key;
        // Order of strokes: an 8 px halo, then a 6 px black selection line, then the 3 px coloured
        // line on top, so the wider ones show as rims around it.
        if (m.changed) {
            p.setPen(QPen(change_colour(), 8, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(a, b);
        }
        if (selected) {
            p.setPen(QPen(QColor(0, 0, 0), 6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(a, b);
        }
        p.setPen(QPen(m.colour, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(a, b);
        // The flow's direction at the middle: from the first node to the
        // second for a positive flow.
        const QPointF mid = (a + b) / 2;
        QPointF dir = b - a;
        const double len = std::hypot(dir.x(), dir.y());
        // Under 3 * kArrow = 18 px a pipe gets no arrow, device symbol or label, because continue
        // skips the rest of the loop.
        if (len < 3 * kArrow) continue;
        dir /= len;
        // A negative flow points the arrow from the second node to the first.
        if (m.flow < 0) dir = -dir;
        // side is dir turned a quarter turn; the arrow's width, the valve's bow and the label
        // offset are all measured along it.
        const QPointF side(-dir.y(), dir.x());
        // A device symbol replaces the flow arrow on its pipe.
        if (m.device) {
            p.setPen(QPen(Qt::black, 1.5));
            p.setBrush(Qt::white);
            if (*m.device == DeviceKind::Pump) {
                p.drawEllipse(mid, 7, 7);
                p.drawText(QRectF(mid.x() - 7, mid.y() - 7, 14, 14), Qt::AlignCenter,
                           QStringLiteral("P"));
            } else {
                // Two triangles point to point: the valve's symbol.
                QPolygonF bow{mid + 7 * dir + 5 * side, mid + 7 * dir - 5 * side,
                              mid - 7 * dir + 5 * side, mid - 7 * dir - 5 * side};
                p.drawPolygon(bow);
            }
        } else if (m.flow != 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(m.colour.darker(150));
            QPolygonF arrow{mid + kArrow * dir, mid - kArrow * dir + kArrow * 0.6 * side,
                            mid - kArrow * dir - kArrow * 0.6 * side};
            p.drawPolygon(arrow);
        }
        if (labels_) {
            p.setPen(QColor(60, 60, 60));
            p.drawStaticText(mid + 5 * side + QPointF(2, -6), m.label);
        }
    }
    // Nodes, the source as a square.
    for (const NodeMark& m : nodes_) {
        const QPointF at = to_screen(m.at);
        // Nodes are culled by their centre alone, which is why the view was widened above.
        if (!view.contains(at)) continue;
        const bool selected = selected_.kind == MapItemKind::Node && selected_.key == m.name;
        if (m.changed) {
            p.setPen(Qt::NoPen);
            p.setBrush(change_colour());
            p.drawEllipse(at, kNodeRadius + 4, kNodeRadius + 4);
        }
        // A selected node gets a 3 px black outline; the others a 1 px darker shade of their own
        // colour.
        p.setPen(QPen(selected ? Qt::black : m.colour.darker(160), selected ? 3 : 1));
        p.setBrush(m.colour);
        if (m.source)
            p.drawRect(QRectF(at.x() - kSourceHalf, at.y() - kSourceHalf, 2 * kSourceHalf,
                              2 * kSourceHalf));
        else
            p.drawEllipse(at, kNodeRadius, kNodeRadius);
        if (labels_) {
            p.setPen(Qt::black);
            p.drawStaticText(at + QPointF(kNodeRadius + 2, -kNodeRadius - 14), m.label);
        }
    }
    // The legend is drawn last so it lies over the marks beneath it.
    paint_legend(p);
}

void NetworkMap::paint_legend(QPainter& p) const {
    const QFontMetrics fm(font());
    QString title;
    switch (colouring_) {
        case MapColouring::EffectiveHead:
            title = QString::fromUtf8("有効水頭 (m)");
            break;
        case MapColouring::Velocity:
            title = QString::fromUtf8("流速 (m/s)");
            break;
        case MapColouring::PressureCheck:
            title = QString::fromUtf8("水圧照査");
            break;
    }
    const int line = fm.height();
    // One row of swatches for the verdicts, else one row per class and at least one.
    const int rows = colouring_ == MapColouring::PressureCheck
                         ? 1
                         : std::max<int>(1, static_cast<int>(classes_.classes.size()));
    // One extra line for the title plus 16 px of padding: four classes with a 16 px line give a
    // box (4 + 1) * 16 + 16 = 96 px high.
    QRectF box(8, 8, 190, (rows + 1) * line + 16);
    p.setPen(QColor(160, 160, 160));
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRect(box);
    p.setPen(Qt::black);
    p.drawText(QPointF(14, 8 + line), title);
    const double y = 8 + line + 6;
    if (colouring_ == MapColouring::PressureCheck) {
        const std::pair<Verdict, const char*> items[] = {
            {Verdict::Pass, "可"}, {Verdict::Caution, "注意"}, {Verdict::Fail, "不可"}};
        double x = 14;
        for (const auto& [v, text] : items) {
            p.fillRect(QRectF(x, y, 14, line - 2), verdict_colour(v));
            p.drawText(QPointF(x + 18, y + line - 4), QString::fromUtf8(text));
            // The three verdict swatches sit side by side, 56 px apart.
            x += 56;
        }
    } else {
        for (size_t i = 0; i < classes_.classes.size(); ++i) {
            const drawing::ValueClass& c = classes_.classes[i];
            // Class rows stack downward one text line each.
            const double at = y + static_cast<double>(i) * line;
            p.fillRect(QRectF(14, at, 14, line - 2), class_colour(c));
            p.drawText(QPointF(32, at + line - 4), QString::fromStdString(c.label));
        }
    }
}

MapItem NetworkMap::item_at(const QPointF& at) const {
    // The nearest node within kPickNode pixels wins; since the test is <=, a later node at the
    // same distance replaces an earlier one.
    double best = kPickNode;
    MapItem found;
    for (const NodeMark& m : nodes_) {
        const QPointF d = to_screen(m.at) - at;
        const double r = std::hypot(d.x(), d.y());
        if (r <= best) {
            best = r;
            found = {MapItemKind::Node, m.name};
        }
    }
    // Pipes are tried only when no node is near, within kPickPipe pixels; with neither, the item's
    // kind is None.
    if (found.kind != MapItemKind::None) return found;
    best = kPickPipe;
    for (const PipeMark& m : pipes_) {
        const double r = distance_to_segment(at, to_screen(nodes_[node_index_.at(m.from)].at),
                                             to_screen(nodes_[node_index_.at(m.to)].at));
        if (r <= best) {
            best = r;
            found = {MapItemKind::Pipe, m.key};
        }
    }
    return found;
}

void NetworkMap::wheelEvent(QWheelEvent* e) {
    // A standard wheel notch reports 120, so one notch is one step; a step of zero is ignored.
    const double steps = e->angleDelta().y() / 120.0;
    if (steps == 0) return;
    // Each step zooms by 1.25: one notch up gives 1.25, one down gives 0.8.
    const double factor = std::pow(1.25, steps);
    const QPointF at = e->position();
    // The point under the pointer stays where it is.
    origin_ = at + (origin_ - at) * factor;
    scale_ *= factor;
    // Marks the view as the user's so resizeEvent no longer refits it.
    user_view_ = true;
    update();
}

void NetworkMap::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    press_ = e->position();
    last_drag_ = e->position();
    dragged_ = false;
    // Only with moving on, and only on a node, does a press start a node drag; any other drag
    // pans.
    dragged_node_.clear();
    if (moving_) {
        const MapItem hit = item_at(e->position());
        if (hit.kind == MapItemKind::Node) dragged_node_ = hit.key;
    }
}

void NetworkMap::mouseMoveEvent(QMouseEvent* e) {
    if (press_ && (e->buttons() & Qt::LeftButton)) {
        // The step since the last move is taken before last_drag_ is updated.
        const QPointF d = e->position() - last_drag_;
        // Until the pointer has gone 4 px from the press (Manhattan distance) this is not a drag,
        // so a shaky click still selects on release.
        if (!dragged_ && (e->position() - *press_).manhattanLength() < 4) return;
        dragged_ = true;
        last_drag_ = e->position();
        if (!dragged_node_.empty() && run_) {
            const auto i = node_index_.find(dragged_node_);
            if (i != node_index_.end()) {
                // To the millimetre, as the side file keeps it.
                drawing::Point m = to_metres(e->position());
                // Rounds to three decimals: 12.34567 m becomes 12.346 m.
                m.x = std::round(m.x * 1000) / 1000;
                m.y = std::round(m.y * 1000) / 1000;
                nodes_[i->second].at = m;
                // Both the mark and the run's positions are written; rebuild reads
                // run_->positions, so the new place survives the next rebuild, and write_side_file
                // saves it.
                run_->positions[dragged_node_] = m;
            }
        } else {
            // A pan moves the origin by exactly the pointer's step.
            origin_ += d;
            user_view_ = true;
        }
        update();
        return;
    }
    const MapItem hit = item_at(e->position());
    // Hover only changes the cursor, and only when the item under it changes.
    if (hit == hovered_) return;
    hovered_ = hit;
    setCursor(hit.kind == MapItemKind::None ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void NetworkMap::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !press_) return;
    // Clearing press_ ends the drag for mouseMoveEvent.
    press_.reset();
    if (dragged_) {
        // A pan emits nothing; a node drag reports the node, and neither changes the selection.
        if (!dragged_node_.empty()) emit nodeMoved(q(dragged_node_));
        dragged_node_.clear();
        return;
    }
    // A click on empty space selects None, which clears the selection.
    selected_ = item_at(e->position());
    update();
    emit itemSelected(selected_);
}

void NetworkMap::resizeEvent(QResizeEvent*) {
    // A resize refits only while the user hasn't zoomed or panned.
    if (!user_view_) fit();
}

bool NetworkMap::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const MapItem hit = item_at(help->pos());
        // Without a describe callback, or over nothing, any tooltip is hidden; the event is taken
        // either way.
        if (hit.kind != MapItemKind::None && describe)
            QToolTip::showText(help->globalPos(), describe(hit), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

}  // namespace pna::gui
