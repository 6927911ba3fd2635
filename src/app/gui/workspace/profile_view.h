// The grade profile of the results view: ground, hydraulic grade and static
// level along a path of the network against the length along it, with the
// minimum head of the case above the ground.
#pragma once

#include <QWidget>
#include <vector>

#include "drawing/profile.h"

namespace pna::gui {

class ProfileView : public QWidget {
    Q_OBJECT
  public:
    explicit ProfileView(QWidget* parent = nullptr);
    // `min_head` m above the ground is drawn as the least the heads may be
    // (0: none).
    void set_profile(std::vector<drawing::ProfilePoint> points, const QString& title,
                     double min_head);
    const std::vector<drawing::ProfilePoint>& points() const { return points_; }
    const QString& title() const { return title_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    std::vector<drawing::ProfilePoint> points_;
    QString title_;
    double min_head_ = 0;
};

}  // namespace pna::gui
