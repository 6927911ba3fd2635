/*
 * Builds the non-modal version dialog. A header holds an icon, the enlarged bold title, the
 * version text and a description; two separators follow, then the usage note beside OK and the
 * system-information button. OK closes the dialog, which deletes itself on close, and the
 * system-information button reads the default key store to find a program to launch.
 */
#include "app/gui/about_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/gui/key_store.h"
#include "io/version.h"

namespace pna::gui {

namespace {
// A sunken horizontal line owned by parent, so it is deleted with the dialog.
QFrame* separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}
}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("about_dialog"));
    // The dialog frees itself when closed, so a pointer kept by the opener must not be used after
    // that and each opening needs a new instance.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    QString title = QString::fromUtf8(kAppTitle);
    setWindowTitle(title + QString::fromUtf8("のﾊﾞｰｼﾞｮﾝ情報"));

    auto* icon = new QLabel(this);
    // The style's standard computer icon, drawn at 32 by 32 pixels.
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));

    title_label = new QLabel(title, this);
    title_label->setObjectName(QStringLiteral("title_label"));
    QFont tf = title_label->font();
    // The title is 1.4 times the label's default point size: a 10 pt default becomes 14 pt.
    tf.setPointSizeF(tf.pointSizeF() * 1.4);
    tf.setBold(true);
    title_label->setFont(tf);
    version_label =
        new QLabel(QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ ") + QString::fromUtf8(version_text()), this);
    version_label->setObjectName(QStringLiteral("version_label"));
    description_label =
        new QLabel(QString::fromUtf8("管路網の計画と設計のために流量と水頭を計算し、人口が変わった"
                                     "ときの流量と管口径の変化を求めるプログラムです。"),
                   this);
    description_label->setObjectName(QStringLiteral("description_label"));
    description_label->setWordWrap(true);
    disclaimer_label = new QLabel(
        QString::fromUtf8("このプログラムの結果は、データファイルに書かれた管網と条件を"
                          "そのまま計算したものです。報告書に署名する前に、入力したデータと"
                          "計算結果を設計者が確かめてください。報告書 (出力結果.txt) と"
                          "実行状況.txt はデータファイルと同じフォルダに書かれます。"),
        this);
    disclaimer_label->setObjectName(QStringLiteral("disclaimer_label"));
    disclaimer_label->setWordWrap(true);

    ok_button = new QPushButton(QStringLiteral("OK"), this);
    ok_button->setObjectName(QStringLiteral("ok_button"));
    ok_button->setDefault(true);  // Enter and Escape both close the dialog
    system_info_button = new QPushButton(QString::fromUtf8("ｼｽﾃﾑ情報(&S)..."), this);
    system_info_button->setObjectName(QStringLiteral("system_info_button"));
    connect(ok_button, &QPushButton::clicked, this, &QDialog::close);
    connect(system_info_button, &QPushButton::clicked, this, &AboutDialog::show_system_info);

    auto* head = new QHBoxLayout;
    head->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(title_label);
    texts->addWidget(version_label);
    texts->addWidget(description_label);
    // Stretch 1 lets the text column take the width left beside the icon.
    head->addLayout(texts, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok_button);
    buttons->addWidget(system_info_button);
    auto* foot = new QHBoxLayout;
    foot->addWidget(disclaimer_label, 1);
    foot->addLayout(buttons);

    auto* all = new QVBoxLayout(this);
    all->addLayout(head);
    // Two separators stacked divide the header from the note and the buttons.
    all->addWidget(separator(this));
    all->addWidget(separator(this));
    all->addLayout(foot);
    setMinimumWidth(420);
}

void AboutDialog::show_system_info() {
    // An empty program path means nothing could be started, which is reported in a box titled like
    // the dialog.
    if (start_system_info(KeyStore::load_default(), launch_detached).isEmpty())
        QMessageBox::information(this, windowTitle(),
                                 QString::fromUtf8("現時点ではｼｽﾃﾑ情報を使用できません"),
                                 QMessageBox::Ok);
}

}  // namespace pna::gui
