/*
 * Paints a profile from a list of ProfilePoint, with station along x and level along y: ground, an
 * optional minimum-head line above the ground, the static level and the hydraulic grade as
 * polylines, the nodes marked at their grade with names and effective heads, then a legend and the
 * total length. set_profile replaces the data and asks for a repaint; everything is drawn in
 * paintEvent from the stored points.
 */
#include "app/gui/workspace/profile_view.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "app/gui/qt_text.h"

namespace pna::gui {

ProfileView::ProfileView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("profile_view"));
    setMinimumSize(300, 200);
}

void ProfileView::set_profile(std::vector<drawing::ProfilePoint> points, const QString& title,
                              double min_head) {
    points_ = std::move(points);
    title_ = title;
    min_head_ = min_head;
    update();
}

void ProfileView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QFontMetrics fm(font());
    p.setPen(Qt::black);
    p.drawText(QPointF(8, 4 + fm.ascent()), title_);
    // A profile needs at least two points; with fewer only the title and a message are drawn.
    if (points_.size() < 2) {
        p.setPen(Qt::gray);
        p.drawText(rect(), Qt::AlignCenter, QString::fromUtf8("縦断を描く経路がありません"));
        return;
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    // The level range covers every drawn series, including ground plus min_head, which equals the
    // ground when min_head is 0.
    double low = points_.front().ground, high = low;
    for (const auto& pt : points_) {
        low = std::min({low, pt.ground, pt.grade, pt.static_level});
        high = std::max({high, pt.ground, pt.grade, pt.static_level, pt.ground + min_head_});
    }
    // x runs from station 0 to the last point's station and y over the span, each floored at 1 so
    // neither division can be by zero.
    const double length = std::max(1.0, points_.back().station);
    const double span = std::max(1.0, high - low);
    const QRectF plot(64, 12 + 2 * fm.height(), width() - 88, height() - 48 - 4 * fm.height());
    auto at = [&](double station, double level) {
        return QPointF(plot.left() + station / length * plot.width(),
                       plot.bottom() - (level - low) / span * plot.height());
    };
    // The level scale at the left, in whole metres.
    p.setPen(QColor(200, 200, 200));
    // Grid step is the power of ten not above half the span: a span of 37 m gives log10(18.5) ≈
    // 1.27, floor 1, a 10 m step, with lines at each multiple of 10 from low to high.
    const double step = std::pow(10.0, std::floor(std::log10(span / 2)));
    for (double v = std::ceil(low / step) * step; v <= high; v += step) {
        const QPointF a = at(0, v);
        p.drawLine(a, at(length, v));
        p.drawText(QRectF(0, a.y() - fm.height() / 2.0, plot.left() - 6, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(v, 'f', 0));
    }
    // A generic lambda that takes an accessor of a point, so each series shares one path builder.
    auto line = [&](auto value, const QPen& pen) {
        QPainterPath path(at(points_.front().station, value(points_.front())));
        for (size_t i = 1; i < points_.size(); ++i)
            path.lineTo(at(points_[i].station, value(points_[i])));
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    };
    // Drawing order puts the ground first and the grade last, so the grade lies on top.
    line([](const drawing::ProfilePoint& pt) { return pt.ground; }, QPen(QColor(140, 90, 40), 2));
    // The minimum-head line is drawn only for a positive min_head.
    if (min_head_ > 0)
        line([this](const drawing::ProfilePoint& pt) { return pt.ground + min_head_; },
             QPen(QColor(215, 40, 40), 1, Qt::DashLine));
    line([](const drawing::ProfilePoint& pt) { return pt.static_level; },
         QPen(QColor(120, 120, 120), 1.5, Qt::DashDotLine));
    line([](const drawing::ProfilePoint& pt) { return pt.grade; }, QPen(QColor(30, 90, 210), 2.5));
    // The nodes at their stations, with their effective heads.
    p.setPen(Qt::black);
    for (const auto& pt : points_) {
        // Points with no node name are only bends of the lines and get no mark.
        if (pt.node.empty()) continue;
        const QPointF g = at(pt.station, pt.grade);
        p.setBrush(pt.source ? QColor(30, 90, 210) : Qt::white);
        p.drawEllipse(g, 3.5, 3.5);
        // Node names sit under the plot at their station, centred on it by half their width.
        const QPointF base = at(pt.station, low);
        p.drawText(QPointF(base.x() - fm.horizontalAdvance(q(pt.node)) / 2.0,
                           plot.bottom() + fm.height() + 2),
                   q(pt.node));
        p.drawText(QPointF(g.x() + 4, g.y() - 4), QString::number(pt.effective, 'f', 3));
    }
    // The legend.
    const std::pair<QColor, const char*> legend[] = {{QColor(30, 90, 210), "動水位"},
                                                     {QColor(120, 120, 120), "静水位"},
                                                     {QColor(140, 90, 40), "地盤高"},
                                                     {QColor(215, 40, 40), "最小動水圧"}};
    double x = plot.left();
    const double y = height() - fm.height();
    for (const auto& [colour, text] : legend) {
        p.setPen(QPen(colour, 2));
        p.drawLine(QPointF(x, y - fm.ascent() / 2.0), QPointF(x + 24, y - fm.ascent() / 2.0));
        p.setPen(Qt::black);
        p.drawText(QPointF(x + 28, y), QString::fromUtf8(text));
        // Each legend item advances by its text width plus 40 px: the 24 px stroke and the gaps.
        x += 40 + fm.horizontalAdvance(QString::fromUtf8(text));
    }
    p.drawText(QPointF(plot.right() - 80, y),
               QString::fromUtf8("延長 ") + QString::number(length, 'f', 0) + QStringLiteral(" m"));
}

}  // namespace pna::gui
