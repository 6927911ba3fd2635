// the version dialog: the version dialog, shown without blocking the main window.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace pna::gui {

// The application title shown in the version dialog.
inline const char* kAppTitle = "管路網水理計算プログラム";

class AboutDialog : public QDialog {
    Q_OBJECT
  public:
    explicit AboutDialog(QWidget* parent = nullptr);

    QLabel* title_label;
    QLabel* version_label;
    QLabel* description_label;
    QLabel* disclaimer_label;
    QPushButton* ok_button;
    QPushButton* system_info_button;

  public slots:
    // show_system_info: starts a system-information program, or says that none
    // can be used.
    void show_system_info();
};

}  // namespace pna::gui
