/*
 * Builds the question dialog. It sets the button texts by kind and places the buttons at their
 * designed twip positions converted to pixels. It widens the dialog to fit the message and records
 * 6 or 7 from whichever button is pressed; ask_modal runs it and returns that answer.
 */
#include "app/gui/msgboxw.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace pna::gui {

Msgboxw::Msgboxw(const QString& message, int16_t kind, const QString& caption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("msgboxw"));
    setWindowTitle(caption);
    setModal(true);

    Label = new QLabel(message, this);
    Label->setObjectName(QStringLiteral("Label"));
    Label->setAlignment(Qt::AlignCenter);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QString::fromUtf8("ｷｬﾝｾﾙ"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1->setDefault(true);

    // Designed left edges of the buttons, in twips.
    int left1 = 360;
    int left2 = 1920;
    // Kind 4 moves the first button right, from 360 to 720 twips, that is from 24 to 48 pixels.
    if (kind == 4) {
        left1 = 720;
        Button1->setText(QString::fromUtf8("はい"));
        Button2->setText(QString::fromUtf8("いいえ"));
    } else if (kind == 0) {
        Button1->setText(QString::fromUtf8("ＯＫ"));
        Button2->hide();
    }

    // The designed width, widened when the message needs more room; the
    // buttons keep their place relative to the centre.
    QFontMetrics fm(Label->font());
    // 32 pixels of margin around the measured text: a message 280 pixels wide gives 312, so the
    // width is 312 and the shift (312 - 227) / 2 = 42 moves both buttons 42 pixels right.
    int text_width = fm.horizontalAdvance(message) + 32;
    int width = std::max(kWidth, text_width);
    int shift = (width - kWidth) / 2;
    int bw = std::max({kButtonWidth, Button1->sizeHint().width(), Button2->sizeHint().width()});
    int bh = std::max(kButtonHeight, Button1->sizeHint().height());
    Label->setGeometry(8, 12, width - 16, fm.height() + 8);
    if (kind == 0) {
        Button1->setGeometry((width - bw) / 2, kButtonTop, bw, bh);
    } else {
        // Twips become pixels by dividing by 15: 360 gives 24 and 1920 gives 128.
        Button1->setGeometry(left1 / 15 + shift, kButtonTop, bw, bh);
        Button2->setGeometry(left2 / 15 + shift, kButtonTop, bw, bh);
    }
    // Fixed size; the height grows past the designed 77 only when a tall button needs it.
    setFixedSize(width, std::max(kHeight, kButtonTop + bh + 8));

    connect(Button1, &QPushButton::clicked, this, [this] {
        answer_ = 6;
        // Both buttons accept the dialog; callers tell them apart by answer() alone.
        done(QDialog::Accepted);
    });
    connect(Button2, &QPushButton::clicked, this, [this] {
        answer_ = 7;
        done(QDialog::Accepted);
    });
}

void Msgboxw::closeEvent(QCloseEvent* e) {
    // Until a button has set an answer, the window cannot be closed.
    if (answer_ == 0) e->ignore();
}

int16_t ask_modal(const QString& message, int16_t kind, const QString& caption, QWidget* parent) {
    Msgboxw box(message, kind, caption, parent);
    box.exec();
    // An answer still at 0 counts as the second button's 7.
    return box.answer() == 0 ? 7 : box.answer();
}

}  // namespace pna::gui
