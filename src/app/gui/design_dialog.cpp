/*
 * Asks for the settings of a diameter design: the designed file, a time limit, pipes left
 * unchanged and optional diameter bounds. accept checks these in order and shows the first mistake
 * in red inside the dialog instead of closing. Once it passes, choice reads the same widgets into
 * a DesignChoice, parsing the pipe list with the same parser the check used. browse only fills the
 * file field and leaves the checking to accept.
 */
#include "app/gui/design_dialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/common/options.h"
#include "app/gui/qt_text.h"

namespace pna::gui {

namespace {

// The longest search the dialog offers: a day.
constexpr double kLongestSearch = 86400;  // s
// The largest diameter the spin boxes take, above every unit-price table.
constexpr double kLargestDiameter = 10000;  // mm

// One decimal from 0 to kLargestDiameter; 0 shows as 指定なし and means no bound.
QDoubleSpinBox* diameter_box(QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setDecimals(1);
    box->setRange(0, kLargestDiameter);
    box->setSuffix(u(" mm"));
    box->setSpecialValueText(u("指定なし"));
    return box;
}

// The pipes as typed; empty when none are.
std::string pipes_text(const QLineEdit* edit) {
    // Text of blanks only counts as no pipes; other text goes to the parser untrimmed, and the
    // parser leaves out the blanks around each pipe itself.
    return edit->text().trimmed().isEmpty() ? std::string() : utf8(edit->text());
}

}  // namespace

DesignDialog::DesignDialog(const std::filesystem::path& output, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("design_dialog"));
    setWindowTitle(u("口径の最適化"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        u("水圧照査の基準 (実行メニュー) をすべてのケースで満たす、工事費の最も少ない口径を"
          "探します。\n設計したデータファイルをそのまま計算し、報告書・水圧照査・工事費で"
          "確かめます。"),
        this));
    auto* form = new QFormLayout;
    auto* file_row = new QHBoxLayout;
    output_edit = new QLineEdit(q(output.string()), this);
    output_edit->setMinimumWidth(360);
    browse_button = new QPushButton(u("参照..."), this);
    file_row->addWidget(output_edit, 1);
    file_row->addWidget(browse_button);
    form->addRow(u("設計データファイル"), file_row);
    time_limit = new QDoubleSpinBox(this);
    time_limit->setDecimals(0);
    // Whole seconds from 1 to kLongestSearch, 60 at first, so a search is never given zero time.
    time_limit->setRange(1, kLongestSearch);
    time_limit->setValue(60);
    time_limit->setSuffix(u(" 秒"));
    form->addRow(u("時間の上限"), time_limit);
    existing_edit = new QLineEdit(this);
    existing_edit->setPlaceholderText(u("節点名-節点名,... (口径を変えない既設管)"));
    form->addRow(u("既設管"), existing_edit);
    min_diameter = diameter_box(this);
    max_diameter = diameter_box(this);
    form->addRow(u("最小口径"), min_diameter);
    form->addRow(u("最大口径"), max_diameter);
    layout->addLayout(form);
    mistake_label = new QLabel(this);
    mistake_label->setObjectName(QStringLiteral("mistake_label"));
    mistake_label->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));
    mistake_label->setWordWrap(true);
    // Hidden until accept finds a mistake; it then shows the latest mistake until an accepted
    // answer closes the dialog.
    mistake_label->hide();
    layout->addWidget(mistake_label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_button = buttons->button(QDialogButtonBox::Ok);
    ok_button->setText(u("開始"));
    buttons->button(QDialogButtonBox::Cancel)->setText(u("キャンセル"));
    layout->addWidget(buttons);
    // accepted goes to the override, so OK and Enter both pass the checks before the dialog
    // closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &DesignDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse_button, &QPushButton::clicked, this, &DesignDialog::browse);
}

DesignChoice DesignDialog::choice() const {
    DesignChoice c;
    c.output = utf8(output_edit->text().trimmed());
    c.time_limit = time_limit->value();
    const std::string pipes = pipes_text(existing_edit);
    // A list that fails to parse leaves existing empty; accept refuses such text, so after
    // acceptance this is the typed list.
    if (!pipes.empty())
        if (auto list = app::parse_pipe_list(pipes)) c.existing = *list;
    // Both bounds pass through as shown, 0 meaning no bound.
    c.bounds.min_mm = min_diameter->value();
    c.bounds.max_mm = max_diameter->value();
    return c;
}

void DesignDialog::accept() {
    QString mistake;
    const std::string pipes = pipes_text(existing_edit);
    // Checks run in this order and only the first mistake is shown: a missing file name, then an
    // unreadable pipe list, then the bounds.
    if (output_edit->text().trimmed().isEmpty())
        mistake = u("設計データファイルの名前を入れてください");
    else if (!pipes.empty() && !app::parse_pipe_list(pipes))
        mistake = u("既設管は 節点名-節点名,... で入れてください");
    else if (max_diameter->value() > 0 && min_diameter->value() > max_diameter->value())
        mistake = u("最小口径が最大口径より大きくなっています");
    if (!mistake.isEmpty()) {
        mistake_label->setText(mistake);
        mistake_label->show();
        return;
    }
    QDialog::accept();
}

void DesignDialog::browse() {
    QFileDialog dialog(this, u("設計データファイル"));
    dialog.setObjectName(QStringLiteral("designed_file_dialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Replacing an existing file is asked once, when the design starts.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // A workbook is designed into a workbook: its filter is offered first then.
    const QString data = u("データ ファイル (*.dat)"), book = u("ワークブック (*.xlsx)");
    const bool workbook =
        output_edit->text().endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive);
    dialog.setNameFilters({data, book, u("すべてのファイル (*)")});
    // The current name's extension picks the filter shown first, ignoring case, so PLAN.XLSX opens
    // on the workbook filter.
    dialog.selectNameFilter(workbook ? book : data);
    dialog.selectFile(output_edit->text());
    // Cancelling or choosing nothing leaves the field as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    output_edit->setText(dialog.selectedFiles().front());
}

}  // namespace pna::gui
