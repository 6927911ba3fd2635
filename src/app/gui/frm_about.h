// frmAbout: the version dialog, shown without blocking the main window.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace pna::gui {

// The application title shown in the version dialog.
inline const char* kAppTitle = "管路網水理計算プログラム";

class FrmAbout : public QDialog {
    Q_OBJECT
  public:
    explicit FrmAbout(QWidget* parent = nullptr);

    QLabel* lblTitle;
    QLabel* lblVersion;
    QLabel* lblDescription;
    QLabel* lblDisclaimer;
    QPushButton* cmdOK;
    QPushButton* cmdSysInfo;

  public slots:
    // StartSysInfo: starts a system-information program, or says that none
    // can be used.
    void StartSysInfo();
};

}  // namespace pna::gui
