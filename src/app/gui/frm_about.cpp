/*
 * Builds the non-modal version dialog. A header holds an icon, the enlarged bold title, the
 * version and a description; two separators follow, then the note beside OK and the
 * system-information button. OK closes the dialog, which deletes itself on close, and the
 * system-information button looks up a program through the default key store.
 */
#include "app/gui/frm_about.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/gui/key_store.h"

#ifndef PNA_VERSION
// Builds that do not define PNA_VERSION show this version text.
#define PNA_VERSION "1.0.0"
#endif

namespace pna::gui {

namespace {
// A sunken horizontal line owned by parent, deleted along with the dialog.
QFrame* separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}
}  // namespace

FrmAbout::FrmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    // The dialog frees itself when closed, so each opening needs a new instance and a kept pointer
    // must not be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    QString title = QString::fromUtf8(kAppTitle);
    setWindowTitle(title + QString::fromUtf8("のﾊﾞｰｼﾞｮﾝ情報"));

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));

    lblTitle = new QLabel(title, this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont tf = lblTitle->font();
    // The title is 1.4 times the label's default point size: a 10 pt default becomes 14 pt.
    tf.setPointSizeF(tf.pointSizeF() * 1.4);
    tf.setBold(true);
    lblTitle->setFont(tf);
    lblVersion = new QLabel(QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ ") + QStringLiteral(PNA_VERSION), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblDescription =
        new QLabel(QString::fromUtf8("管路網の計画と設計のために流量と水頭を計算し、人口が変わった"
                                     "ときの流量と管口径の変化を求めるプログラムです。"),
                   this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    lblDisclaimer = new QLabel(QString::fromUtf8("警告: ..."), this);
    lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    lblDisclaimer->setWordWrap(true);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);  // Enter and Escape both close the dialog
    cmdSysInfo = new QPushButton(QString::fromUtf8("ｼｽﾃﾑ情報(&S)..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdSysInfo, &QPushButton::clicked, this, &FrmAbout::StartSysInfo);

    auto* head = new QHBoxLayout;
    head->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(lblTitle);
    texts->addWidget(lblVersion);
    texts->addWidget(lblDescription);
    // Stretch 1 gives the text column the width left beside the icon.
    head->addLayout(texts, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    auto* foot = new QHBoxLayout;
    foot->addWidget(lblDisclaimer, 1);
    foot->addLayout(buttons);

    auto* all = new QVBoxLayout(this);
    all->addLayout(head);
    all->addWidget(separator(this));
    // Two stacked separators divide the header from the note and buttons.
    all->addWidget(separator(this));
    all->addLayout(foot);
    setMinimumWidth(420);
}

void FrmAbout::StartSysInfo() {
    // An empty program path means nothing could be started, which is reported in a box titled like
    // the dialog.
    if (start_sys_info(KeyStore::load_default(), launch_detached).isEmpty())
        QMessageBox::information(this, windowTitle(),
                                 QString::fromUtf8("現時点ではｼｽﾃﾑ情報を使用できません"),
                                 QMessageBox::Ok);
}

}  // namespace pna::gui
