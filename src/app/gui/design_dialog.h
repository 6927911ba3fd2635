// The dialog of 実行 > 口径の最適化: the designed data file, the time the
// search may take, the pipes that keep their diameters and the range of
// diameters the design may choose.
#pragma once

#include <QDialog>
#include <filesystem>
#include <string>
#include <vector>

#include "optimise/design_network.h"

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pna::gui {

// What the dialog was answered with.
struct DesignChoice {
    std::filesystem::path output;
    double time_limit = 60;             // s
    std::vector<std::string> existing;  // "FROM-TO"
    optimise::DiameterBounds bounds;    // mm; 0 = none
};

class DesignDialog : public QDialog {
    Q_OBJECT
  public:
    DesignDialog(const std::filesystem::path& output, QWidget* parent);
    // Valid once the dialog is accepted.
    DesignChoice choice() const;

    QLineEdit* output_edit;
    QPushButton* browse_button;
    QDoubleSpinBox* time_limit;
    QLineEdit* existing_edit;
    QDoubleSpinBox* min_diameter;
    QDoubleSpinBox* max_diameter;
    QLabel* mistake_label;
    QPushButton* ok_button;

    // OK only with a usable answer; the mistake is shown in the dialog.
    void accept() override;

  private:
    void browse();
};

}  // namespace pna::gui
