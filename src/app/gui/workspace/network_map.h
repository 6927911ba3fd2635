// The network map of the results view: the nodes where the drawing places
// them, the pipes between them coloured by a value of the selected case, the
// flow's direction on every pipe, the source and the devices marked. The
// wheel zooms about the pointer, a drag pans; a click selects a node or a
// pipe, and the pointer resting on one shows its values. With moving on, a
// node can be dragged to a new place.
#pragma once

#include <QStaticText>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/gui/workspace/run_snapshot.h"
#include "drawing/value_classes.h"

namespace pna::gui {

enum class MapColouring { EffectiveHead, Velocity, PressureCheck };
enum class MapItemKind { None, Node, Pipe };

// A node (by name) or a pipe (by pipe_key) of the map.
struct MapItem {
    MapItemKind kind = MapItemKind::None;
    std::string key;
    bool operator==(const MapItem&) const = default;
};

class NetworkMap : public QWidget {
    Q_OBJECT
  public:
    explicit NetworkMap(QWidget* parent = nullptr);

    // The run shown; the view is fitted to it when its nodes are not those
    // of the run shown before. The map keeps the pointer; positions moved on
    // the map are written into it.
    void set_run(RunSnapshot* run);
    // The case shown and what changed in it (may be null).
    void set_case(const CaseResults* c, const CaseChanges* changes);
    void set_colouring(MapColouring colouring);
    MapColouring colouring() const { return colouring_; }
    void set_labels(bool on);
    void set_moving(bool on) { moving_ = on; }
    void select(const MapItem& item);
    const MapItem& selected() const { return selected_; }
    void fit();

    // Where a node is painted, in the widget's pixels.
    QPointF node_point(const std::string& node) const;
    QPointF pipe_point(const std::string& key) const;  // the middle of the pipe
    MapItem item_at(const QPointF& at) const;

    // The values of an item for the tooltip; set by the results view.
    std::function<QString(const MapItem&)> describe;

  signals:
    void itemSelected(const pna::gui::MapItem& item);
    // A node was dragged to a new place (its position in the run is updated).
    void nodeMoved(const QString& node);

  protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;

  private:
    struct NodeMark {
        std::string name;
        drawing::Point at;
        QColor colour;
        bool source = false;
        bool changed = false;
        QStaticText label;
    };
    struct PipeMark {
        std::string key;
        std::string from, to;
        QColor colour;
        double flow = 0;
        bool changed = false;
        std::optional<DeviceKind> device;
        QStaticText label;
    };
    void rebuild();
    QPointF to_screen(const drawing::Point& p) const;
    drawing::Point to_metres(const QPointF& p) const;
    void paint_legend(QPainter& p) const;

    RunSnapshot* run_ = nullptr;
    const CaseResults* case_ = nullptr;
    const CaseChanges* changes_ = nullptr;
    MapColouring colouring_ = MapColouring::EffectiveHead;
    bool labels_ = true;
    bool moving_ = false;
    std::vector<NodeMark> nodes_;
    std::vector<PipeMark> pipes_;
    std::map<std::string, size_t> node_index_;
    drawing::ValueClasses classes_;  // of the coloured value in this case
    MapItem selected_;
    MapItem hovered_;
    std::vector<std::string> fitted_nodes_;
    double scale_ = 1;  // pixels per metre
    QPointF origin_;    // where the point (0, 0) is painted
    std::optional<QPointF> press_;
    QPointF last_drag_;
    std::string dragged_node_;
    bool dragged_ = false;
    bool user_view_ = false;  // zoomed or panned: a resize keeps the view
};

}  // namespace pna::gui
