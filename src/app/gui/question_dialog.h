// The small modal dialog of every question and notice of a run: a question
// asks with "はい" / "いいえ", a notice shows a single centred "ＯＫ", and the
// OK / cancel kind shows "OK" / "ｷｬﾝｾﾙ".
#pragma once

#include <QDialog>
#include <optional>

#include "io/console.h"

class QLabel;
class QPushButton;

namespace pna::gui {

class QuestionDialog : public QDialog {
    Q_OBJECT
  public:
    QuestionDialog(const QString& message, DialogKind kind, const QString& caption,
                   QWidget* parent = nullptr);

    // The button that answered; none while the dialog is open.
    std::optional<Answer> answer() const { return answer_; }

    QLabel* message_label;
    QPushButton* first_button;
    QPushButton* second_button;
    QPushButton* results_button = nullptr;  // the end notice's 結果を表示, when offered

    // The end notice offers 結果を表示 beside ＯＫ, the default button when
    // `as_default`. Both answer the notice; results_chosen() tells which.
    void offer_results(bool as_default);
    bool results_chosen() const { return results_chosen_; }

    // The designed sizes, in pixels.
    static constexpr int kWidth = 227;
    static constexpr int kHeight = 77;
    static constexpr int kButtonWidth = 58;
    static constexpr int kButtonHeight = 25;
    static constexpr int kButtonTop = 48;
    static constexpr int kMaxWidth = 640;

  public slots:
    // Only the two buttons answer: Escape and the window's close do nothing.
    void reject() override {}

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    std::optional<Answer> answer_;
    bool results_chosen_ = false;
};

// Shows the dialog modally and returns the button that answered.
Answer ask_modal(const QString& message, DialogKind kind, const QString& caption, QWidget* parent);

}  // namespace pna::gui
