// msgboxw: the small modal dialog of every question and notice of a run.
// Kind 4 asks with "はい" / "いいえ", kind 0 shows a single centred "ＯＫ",
// any other kind keeps the designed "OK" / "ｷｬﾝｾﾙ". The first button answers 6,
// the second 7.
#pragma once

#include <QDialog>
#include <cstdint>

class QLabel;
class QPushButton;

namespace pna::gui {

class Msgboxw : public QDialog {
    Q_OBJECT
  public:
    Msgboxw(const QString& message, int16_t kind, const QString& caption,
            QWidget* parent = nullptr);

    int16_t answer() const { return answer_; }

    QLabel* Label;
    QPushButton* Button1;
    QPushButton* Button2;

    // The designed sizes, in pixels (15 twips a pixel).
    static constexpr int kWidth = 227;  // 3405 twips
    static constexpr int kHeight = 77;  // 1155 twips
    static constexpr int kButtonWidth = 58;
    static constexpr int kButtonHeight = 25;
    static constexpr int kButtonTop = 48;

  public slots:
    // Only the two buttons answer: Escape and the window's close do nothing.
    void reject() override {}

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    int16_t answer_ = 0;
};

// Shows the dialog modally and returns 6 or 7.
int16_t ask_modal(const QString& message, int16_t kind, const QString& caption, QWidget* parent);

}  // namespace pna::gui
