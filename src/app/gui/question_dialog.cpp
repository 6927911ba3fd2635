/*
 * Builds the fixed-size modal dialog that asks a question or gives a notice, places its message
 * and buttons by hand from the designed pixel sizes, and records which button answered. The
 * constructor lays everything out and connects each button to store an answer and close.
 * offer_results, called after construction because it reads the first button's geometry, can add a
 * third button and re-centre the row. closeEvent keeps the dialog open until an answer exists, and
 * ask_modal wraps construction and exec.
 */
#include "app/gui/question_dialog.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace pna::gui {

// Only the title hint is kept among the customised hints, so the default system buttons of the
// title bar are turned off.
QuestionDialog::QuestionDialog(const QString& message, DialogKind kind, const QString& caption,
                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("question_dialog"));
    setWindowTitle(caption);
    setModal(true);

    message_label = new QLabel(message, this);
    message_label->setObjectName(QStringLiteral("message_label"));
    message_label->setAlignment(Qt::AlignCenter);
    first_button = new QPushButton(QStringLiteral("OK"), this);
    first_button->setObjectName(QStringLiteral("first_button"));
    second_button = new QPushButton(QString::fromUtf8("ｷｬﾝｾﾙ"), this);
    second_button->setObjectName(QStringLiteral("second_button"));
    first_button->setDefault(true);

    // Left edges of the buttons.
    int left1 = 24;
    // These edges fit the designed 227-pixel width. YesNo moves the first button to 48, and
    // `shift` later moves both right by half of any extra width.
    int left2 = 128;
    if (kind == DialogKind::YesNo) {
        left1 = 48;
        first_button->setText(QString::fromUtf8("はい"));
        second_button->setText(QString::fromUtf8("いいえ"));
    } else if (kind == DialogKind::Ok) {
        first_button->setText(QString::fromUtf8("ＯＫ"));
        second_button->hide();
    }

    // The designed width, widened when the message needs more room (up to a
    // limit, beyond which it wraps); the buttons keep their place relative
    // to the centre and sit below the message, which may have a second line
    // (the cause of an error).
    QFontMetrics fm(message_label->font());
    int text_width = 0;
    // The widest line sets the width, plus 32 pixels of margin.
    for (const QString& line : message.split(QLatin1Char('\n')))
        text_width = std::max(text_width, fm.horizontalAdvance(line) + 32);
    // For example, a 300-pixel text gives a width of 300 (within 227..640) and a shift of
    // (300-227)/2 = 36.
    int width = std::clamp(text_width, kWidth, kMaxWidth);
    int shift = (width - kWidth) / 2;
    // The width of both buttons is at least the designed width, but it grows to fit the longer
    // label's size hint.
    int bw = std::max(
        {kButtonWidth, first_button->sizeHint().width(), second_button->sizeHint().width()});
    int bh = std::max(kButtonHeight, first_button->sizeHint().height());
    // Word wrap must be on before heightForWidth, so that a message wider than kMaxWidth wraps and
    // its wrapped height is measured.
    message_label->setWordWrap(true);
    int text_height = std::max(fm.height(), message_label->heightForWidth(width - 16));
    message_label->setGeometry(8, 12, width - 16, text_height + 8);
    // With a one-line text 15 pixels high, 12+15+16 = 43 is below kButtonTop, so the buttons stay
    // at 48.
    int top = std::max(kButtonTop, 12 + text_height + 16);
    if (kind == DialogKind::Ok) {
        first_button->setGeometry((width - bw) / 2, top, bw, bh);
    } else {
        first_button->setGeometry(left1 + shift, top, bw, bh);
        second_button->setGeometry(left2 + shift, top, bw, bh);
    }
    // The height is the designed 77, or the buttons' bottom plus an 8-pixel margin when that is
    // lower.
    setFixedSize(width, std::max(kHeight, top + bh + 8));

    // Both buttons accept the dialog; only answer_ tells them apart.
    connect(first_button, &QPushButton::clicked, this, [this] {
        answer_ = Answer::Yes;
        done(QDialog::Accepted);
    });
    connect(second_button, &QPushButton::clicked, this, [this] {
        answer_ = Answer::No;
        done(QDialog::Accepted);
    });
}

void QuestionDialog::offer_results(bool as_default) {
    // Only the first call adds the button.
    if (results_button) return;
    results_button = new QPushButton(QString::fromUtf8("結果を表示"), this);
    results_button->setObjectName(QStringLiteral("results_button"));
    // ＯＫ and 結果を表示 side by side about the centre.
    const QRect ok = first_button->geometry();
    const int bw = std::max(ok.width(), results_button->sizeHint().width());
    const int gap = 12;
    // The dialog widens if needed, so that two equal buttons, the gap and a 16-pixel margin on
    // each side fit.
    const int width = std::max(this->width(), 2 * bw + gap + 32);
    setFixedSize(width, height());
    message_label->setGeometry(8, message_label->y(), width - 16, message_label->height());
    // For example, a width of 227 and bw 80 give (227-160-12)/2 = 27, so the buttons start at 27
    // and 119.
    const int left = (width - 2 * bw - gap) / 2;
    first_button->setGeometry(left, ok.y(), bw, ok.height());
    results_button->setGeometry(left + bw + gap, ok.y(), bw, ok.height());
    results_button->show();
    if (as_default) {
        first_button->setDefault(false);
        results_button->setDefault(true);
        results_button->setFocus();
    }
    // Choosing results still answers Yes, so callers that only read answer() treat it like ＯＫ.
    connect(results_button, &QPushButton::clicked, this, [this] {
        results_chosen_ = true;
        answer_ = Answer::Yes;
        done(QDialog::Accepted);
    });
}

// Together with the empty reject(), this leaves the buttons as the only way to close the dialog.
void QuestionDialog::closeEvent(QCloseEvent* e) {
    if (!answer_) e->ignore();
}

Answer ask_modal(const QString& message, DialogKind kind, const QString& caption, QWidget* parent) {
    QuestionDialog box(message, kind, caption, parent);
    box.exec();
    // If exec returns without any answer being set, the result is No.
    return box.answer().value_or(Answer::No);
}

}  // namespace pna::gui
