/*
 * Implements the results commands of a menu. Two dialogs edit the pressure limits and the drawing
 * settings, and ResultsSettings stores every choice in QSettings under fixed keys and reads them
 * back as a ResultsRequest. Each command writes through a set_ method, and each set_ method ends
 * with show_state, which rebuilds the menu's checks and texts from request(). The menu therefore
 * always reflects what is stored. Destinations inside the data file's folder are stored relative
 * to it and resolved against the folder given by set_data_file when they are read. Before a run,
 * confirm_destinations asks again for any destination whose folder is gone.
 */
#include "app/gui/results_settings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSettings>
#include <QVBoxLayout>

#include "app/common/options.h"

namespace pna::gui {

namespace {

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

// Three decimals; the range runs from 0 to `max`.
QDoubleSpinBox* spin(double max, double step, QWidget* parent) {
    auto* s = new QDoubleSpinBox(parent);
    s->setDecimals(3);
    s->setRange(0, max);
    s->setSingleStep(step);
    return s;
}

const char* const kXlsx = "results/xlsx";
const char* const kCsv = "results/csv";
const char* const kCheck = "results/pressure_check";
const char* const kDrawing = "results/drawing";
// The order must match limit_slot's fields and kLimitCount: index i names the same limit in both.
const char* const kLimits[] = {"results/min_pressure", "results/fire_min_pressure",
                               "results/max_pressure", "results/min_velocity",
                               "results/max_velocity"};
constexpr int kLimitCount = 5;
const char* const kVelocityCriterion = "results/velocity_criterion";
const char* const kDrawingColour = "results/drawing_colour";
const char* const kProfiles = "results/profiles";

// Joins the node names with commas and no spaces. The stored profile lines and the drawing
// dialog's text use this form, and parse_node_path reads it back.
QString path_text(const std::vector<std::string>& path) {
    QString t;
    for (const std::string& n : path)
        t += (t.isEmpty() ? u8("") : u8(",")) + QString::fromStdString(n);
    return t;
}

// Maps index 0..4 to the override field that kLimits[i] stores; any other index is out of range.
std::optional<double>* limit_slot(LimitOverrides& l, int i) {
    std::optional<double>* fields[] = {&l.min_pressure, &l.fire_min_pressure, &l.max_pressure,
                                       &l.min_velocity, &l.max_velocity};
    return fields[i];
}

}  // namespace

LimitsDialog::LimitsDialog(const LimitOverrides& current, QWidget* parent) : QDialog(parent) {
    setWindowTitle(u8("水圧照査の基準"));
    auto* layout = new QVBoxLayout(this);
    own_limits = new QCheckBox(u8("基準を指定する (指定しなければ事業の種類の既定値)"), this);
    layout->addWidget(own_limits);
    auto* form = new QFormLayout;
    // The values shown for unset overrides are always the water-supply defaults, whatever the
    // project's kind.
    const PressureLimits d = default_limits(ProjectKind::WaterSupply);
    min_pressure = spin(10, 0.01, this);
    fire_min_pressure = spin(10, 0.01, this);
    max_pressure = spin(10, 0.01, this);
    min_velocity = spin(20, 0.1, this);
    max_velocity = spin(20, 0.1, this);
    min_pressure->setValue(current.min_pressure.value_or(d.min_pressure));
    fire_min_pressure->setValue(current.fire_min_pressure.value_or(d.fire_min_pressure));
    max_pressure->setValue(current.max_pressure.value_or(d.max_pressure));
    min_velocity->setValue(current.min_velocity.value_or(d.min_velocity));
    max_velocity->setValue(current.max_velocity.value_or(d.max_velocity));
    velocity_criterion = new QCheckBox(u8("流速の範囲も基準とする (外れると「不可」、"
                                          "指定しなければ目安として「注意」)"),
                                       this);
    velocity_criterion->setChecked(current.velocity_rule == VelocityRule::Criterion);
    min_head_ = new QLabel(this);
    fire_min_head_ = new QLabel(this);
    max_head_ = new QLabel(this);
    // Builds a row of a spin box, its unit and, for the pressures, the label that shows the
    // equivalent head.
    auto row = [&](QDoubleSpinBox* s, const char* unit, QLabel* head) {
        auto* w = new QWidget(this);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(s);
        h->addWidget(new QLabel(u8(unit), w));
        if (head) h->addWidget(head);
        return w;
    };
    form->addRow(u8("最小動水圧 (平常時、以上)"), row(min_pressure, "MPa", min_head_));
    form->addRow(u8("最小動水圧 (火災時、を超える)"),
                 row(fire_min_pressure, "MPa", fire_min_head_));
    form->addRow(u8("最大静水圧 (以下)"), row(max_pressure, "MPa", max_head_));
    form->addRow(u8("最小流速"), row(min_velocity, "m/s", nullptr));
    form->addRow(u8("最大流速"), row(max_velocity, "m/s", nullptr));
    layout->addLayout(form);
    layout->addWidget(velocity_criterion);
    auto* sources =
        new QLabel(u8("既定値の出典 (水道): 最小動水圧 0.15 MPa、最大静水圧 0.74 MPa は"
                      "水道施設の技術的基準を定める省令 (配水施設) による「給水に支障がない場合は、"
                      "この限りでない」。\n"
                      "消火栓を使うケース (火災時) は配水管内が正圧 (0 MPa を超える) であること。\n"
                      "流速 0.3〜3.0 m/s は水道施設設計指針の目安。\n"
                      "農業用水の既定値 (0.05 MPa、0.74 MPa、0.3〜2.0 m/s) は仮の値です: "
                      "事業の設計基準の値を指定してください。"),
                   this);
    sources->setWordWrap(true);
    layout->addWidget(sources);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Each box recomputes the heads when it changes. It is enabled only while own_limits is
    // checked and starts disabled, so the setChecked below enables it through `toggled` only when
    // an override exists.
    for (QDoubleSpinBox* s :
         {min_pressure, fire_min_pressure, max_pressure, min_velocity, max_velocity}) {
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] { update_heads(); });
        connect(own_limits, &QCheckBox::toggled, s, &QWidget::setEnabled);
        s->setEnabled(false);
    }
    connect(own_limits, &QCheckBox::toggled, velocity_criterion, &QWidget::setEnabled);
    velocity_criterion->setEnabled(false);
    // The box starts checked when any override, including a velocity rule, is set. Because the box
    // starts unchecked, this emits `toggled` only in that case.
    own_limits->setChecked(current.min_pressure || current.fire_min_pressure ||
                           current.max_pressure || current.min_velocity || current.max_velocity ||
                           current.velocity_rule);
    // The values were set before valueChanged was connected, so the heads are filled in here once.
    update_heads();
}

void LimitsDialog::update_heads() {
    auto head = [](QDoubleSpinBox* s) {
        // pressure_to_head converts MPa to metres of head, shown with three decimals.
        return u8("= ") + QString::number(pressure_to_head(s->value()), 'f', 3) + u8(" m");
    };
    min_head_->setText(head(min_pressure));
    fire_min_head_->setText(head(fire_min_pressure));
    max_head_->setText(head(max_pressure));
}

LimitOverrides LimitsDialog::limits() const {
    LimitOverrides l;
    // Unchecked, every field stays empty, so the project's defaults apply.
    if (!own_limits->isChecked()) return l;
    // Checked, all five limits and the velocity rule are set, even those left at the shown
    // defaults.
    l.min_pressure = min_pressure->value();
    l.fire_min_pressure = fire_min_pressure->value();
    l.max_pressure = max_pressure->value();
    l.min_velocity = min_velocity->value();
    l.max_velocity = max_velocity->value();
    l.velocity_rule =
        velocity_criterion->isChecked() ? VelocityRule::Criterion : VelocityRule::Guide;
    return l;
}

DrawingDialog::DrawingDialog(const drawing::Colouring& colouring,
                             const std::vector<std::vector<std::string>>& paths, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(u8("管網図の設定"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    node_colour = new QComboBox(this);
    node_colour->addItem(u8("水圧照査の合否"));
    node_colour->addItem(u8("有効水頭の階級"));
    // The item order fixes the index that colouring() reads back; `true` converts to index 1.
    node_colour->setCurrentIndex(colouring.nodes == drawing::NodeColouring::EffectiveHead);
    pipe_colour = new QComboBox(this);
    pipe_colour->addItem(u8("水圧照査の合否 (流速の範囲)"));
    pipe_colour->addItem(u8("流速の階級"));
    pipe_colour->addItem(u8("動水勾配の階級"));
    // Index 0 stands for any other pipe colouring, including the pass/fail one.
    pipe_colour->setCurrentIndex(colouring.pipes == drawing::PipeColouring::Velocity   ? 1
                                 : colouring.pipes == drawing::PipeColouring::Gradient ? 2
                                                                                       : 0);
    form->addRow(u8("節点の色"), node_colour);
    form->addRow(u8("管路の色"), pipe_colour);
    layout->addLayout(form);
    layout->addWidget(
        new QLabel(u8("動水勾配線図を描く経路 (1 行に 1 経路、節点名をカンマで区切って "
                      "2 つ以上。節点の間は管路に沿った最短の経路)"),
                   this));
    profiles = new QPlainTextEdit(this);
    QStringList lines;
    for (const std::vector<std::string>& path : paths) lines << path_text(path);
    profiles->setPlainText(lines.join(u8("\n")));
    layout->addWidget(profiles);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // Connecting to DrawingDialog::accept routes OK through the path check before the dialog
    // closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &DrawingDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

drawing::Colouring DrawingDialog::colouring() const {
    drawing::Colouring c;
    // Index 0 leaves the Colouring's default value in place.
    if (node_colour->currentIndex() == 1) c.nodes = drawing::NodeColouring::EffectiveHead;
    if (pipe_colour->currentIndex() == 1) c.pipes = drawing::PipeColouring::Velocity;
    if (pipe_colour->currentIndex() == 2) c.pipes = drawing::PipeColouring::Gradient;
    return c;
}

// Blank lines are skipped, but they still count in the 1-based line number of the message.
std::optional<std::vector<std::vector<std::string>>> DrawingDialog::paths(QString* mistake) const {
    std::vector<std::vector<std::string>> out;
    const QStringList lines = profiles->toPlainText().split(u8("\n"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty()) continue;
        // Blanks around the commas are the user's spacing, not the names'.
        QStringList names = line.split(u8(","));
        // For example, " A , B " becomes "A,B" before it is parsed.
        for (QString& n : names) n = n.trimmed();
        auto path = app::parse_node_path(names.join(u8(",")).toStdString());
        if (!path) {
            if (mistake)
                *mistake = QString::number(i + 1) + u8(" 行目の ") + line +
                           u8(" は 節点名,節点名,... (2 つ以上) にしてください");
            // The first bad line ends the parse, and no paths are returned.
            return std::nullopt;
        }
        out.push_back(std::move(*path));
    }
    return out;
}

// On a bad line, a warning is shown and the dialog stays open for correction.
void DrawingDialog::accept() {
    QString mistake;
    if (!paths(&mistake)) {
        QMessageBox::warning(this, u8("管網図の設定"), mistake);
        return;
    }
    QDialog::accept();
}

// The window is the QObject parent, so it owns this object.
ResultsSettings::ResultsSettings(QMenu* menu, QWidget* window, std::unique_ptr<QSettings> settings)
    : QObject(window), window_(window), settings_(std::move(settings)) {
    // Without injected settings, the user's settings under the "pna" organisation and the
    // "pna-gui" application are used.
    if (!settings_) settings_ = std::make_unique<QSettings>(u8("pna"), u8("pna-gui"));
    menu->addSeparator();
    xlsx_action = menu->addAction(u8("結果をブック (xlsx) に書く..."));
    csv_action = menu->addAction(u8("結果を CSV に書く..."));
    check_action = menu->addAction(u8("水圧照査"));
    limits_action = menu->addAction(u8("水圧照査の基準..."));
    drawing_action = menu->addAction(u8("管網図と動水勾配線図を描く..."));
    drawing_settings_action = menu->addAction(u8("管網図の設定 (色、経路)..."));
    // The limits and drawing-settings commands open dialogs and carry no check mark.
    for (QAction* a : {xlsx_action, csv_action, check_action, drawing_action})
        a->setCheckable(true);
    connect(xlsx_action, &QAction::triggered, this, &ResultsSettings::choose_xlsx);
    connect(csv_action, &QAction::triggered, this, &ResultsSettings::choose_csv);
    connect(check_action, &QAction::triggered, this, &ResultsSettings::set_check);
    connect(limits_action, &QAction::triggered, this, &ResultsSettings::edit_limits);
    connect(drawing_action, &QAction::triggered, this, &ResultsSettings::choose_drawing);
    connect(drawing_settings_action, &QAction::triggered, this,
            &ResultsSettings::edit_drawing_settings);
    // By default `ask` shows the file dialogs; tests can replace it before calling
    // confirm_destinations or the choose commands.
    ask = [this](ResultsOutput output) { return ask_with_dialog(output); };
    show_state();
}

void ResultsSettings::set_data_file(const std::filesystem::path& data_file) {
    // A bare name such as "net.dat" has no parent, so the folder becomes ".".
    data_folder_ = data_file.has_parent_path() ? data_file.parent_path() : ".";
    show_state();
}

// A chosen destination inside the data file's folder is kept relative to it.
QString ResultsSettings::remembered(const QString& chosen) const {
    namespace fs = std::filesystem;
    // An empty choice stays empty, so that clearing a destination removes it.
    if (chosen.isEmpty()) return chosen;
    std::error_code ec;
    // weakly_canonical resolves ".." and symbolic links in the parts that exist, so both paths
    // compare in the same form.
    const fs::path folder = fs::weakly_canonical(fs::absolute(data_folder_, ec), ec);
    const fs::path file = fs::weakly_canonical(fs::absolute(chosen.toStdString(), ec), ec);
    // If a path cannot be made canonical, the choice is stored as given.
    if (ec) return chosen;
    const fs::path inside = file.lexically_relative(folder);
    // With the folder /p/data, /p/data/out/r.xlsx is stored as "out/r.xlsx", while /p/other/r.xlsx
    // gives "../other/r.xlsx" and is kept absolute.
    if (inside.empty() || *inside.begin() == "..") return chosen;
    return QString::fromStdString(inside.string());
}

// An empty or absolute stored path is returned unchanged. A relative one is joined to the current
// data folder, so it follows set_data_file.
std::filesystem::path ResultsSettings::resolved(const char* key) const {
    const std::filesystem::path p = settings_->value(key).toString().toStdString();
    if (p.empty() || p.is_absolute()) return p;
    return data_folder_ / p;
}

QString ResultsSettings::ask_with_dialog(ResultsOutput output) {
    // Each dialog opens in the data folder; a cancel returns an empty text.
    const QString folder = QString::fromStdString(data_folder_.string());
    switch (output) {
        case ResultsOutput::Workbook:
            return QFileDialog::getSaveFileName(window_, u8("結果のブック"),
                                                folder + u8("/計算結果.xlsx"),
                                                u8("Excel ブック (*.xlsx)"));
        case ResultsOutput::CsvFolder:
            return QFileDialog::getExistingDirectory(window_, u8("結果の CSV フォルダ"), folder);
        case ResultsOutput::Drawing: {
            QString filter;
            QString file = QFileDialog::getSaveFileName(
                window_, u8("管網図"), folder + u8("/管網図.pdf"),
                u8("PDF (*.pdf);;SVG (*.svg);;DXF (CAD) (*.dxf)"), &filter);
            // The format follows the name: one without .pdf, .svg or .dxf gets
            // the chosen filter's.
            const QString lower = file.toLower();
            // The check ignores case, so "net.PDF" is kept as it is, while "net" saved with the
            // SVG filter becomes "net.svg".
            if (!file.isEmpty() && !lower.endsWith(u8(".pdf")) && !lower.endsWith(u8(".svg")) &&
                !lower.endsWith(u8(".dxf")))
                file += filter.startsWith(u8("SVG"))   ? u8(".svg")
                        : filter.startsWith(u8("DXF")) ? u8(".dxf")
                                                       : u8(".pdf");
            return file;
        }
    }
    // An output value outside the three cases gives an empty text, which callers treat as a
    // cancel.
    return {};
}

bool ResultsSettings::confirm_destinations() {
    namespace fs = std::filesystem;
    // Pairs each output with its settings key and the setter that stores a new answer, called
    // through a member pointer.
    struct Destination {
        ResultsOutput output;
        const char* key;
        void (ResultsSettings::*set)(const QString&);
    };
    const Destination all[] = {{ResultsOutput::Workbook, kXlsx, &ResultsSettings::set_xlsx},
                               {ResultsOutput::CsvFolder, kCsv, &ResultsSettings::set_csv_dir},
                               {ResultsOutput::Drawing, kDrawing, &ResultsSettings::set_drawing}};
    for (const Destination& d : all) {
        const fs::path p = resolved(d.key);
        // A destination that is not set is not checked.
        if (p.empty()) continue;
        // A file needs its folder; a CSV folder is made when its parent exists.
        const fs::path parent = p.has_parent_path() ? p.parent_path() : fs::path(".");
        std::error_code ec;
        // Only the parent folder has to exist; the file or CSV folder itself may be missing.
        if (fs::is_directory(parent, ec)) continue;
        const QString again = ask(d.output);
        // A cancel stops the run, although answers given earlier in this loop are already stored.
        if (again.isEmpty()) return false;
        (this->*d.set)(again);
    }
    return true;
}

ResultsSettings::~ResultsSettings() = default;

ResultsRequest ResultsSettings::request() const {
    ResultsRequest r;
    r.xlsx = resolved(kXlsx);
    r.csv_dir = resolved(kCsv);
    // An unset pressure check means off.
    r.pressure_check = settings_->value(kCheck, false).toBool();
    r.drawing = resolved(kDrawing);
    for (int i = 0; i < kLimitCount; ++i) {
        bool ok = false;
        const double v = settings_->value(kLimits[i]).toDouble(&ok);
        if (ok && settings_->contains(kLimits[i])) *limit_slot(r.limits, i) = v;
    }
    // A missing or unparsable colouring falls back to the default Colouring.
    r.colouring =
        drawing::parse_colouring(settings_->value(kDrawingColour).toString().toStdString())
            .value_or(drawing::Colouring{});
    // Stored lines that no longer parse are dropped without notice.
    for (const QString& line : settings_->value(kProfiles).toStringList())
        if (auto path = app::parse_node_path(line.toStdString())) r.profile_paths.push_back(*path);
    // The velocity rule is set only when one is stored; otherwise it stays empty, so the default
    // applies.
    if (settings_->contains(kVelocityCriterion))
        r.limits.velocity_rule = settings_->value(kVelocityCriterion).toBool()
                                     ? VelocityRule::Criterion
                                     : VelocityRule::Guide;
    return r;
}

void ResultsSettings::set_xlsx(const QString& file) {
    // An empty file stores an empty text, so show_state unchecks the command.
    settings_->setValue(kXlsx, remembered(file));
    show_state();
}

void ResultsSettings::set_csv_dir(const QString& folder) {
    settings_->setValue(kCsv, remembered(folder));
    show_state();
}

void ResultsSettings::set_drawing(const QString& file) {
    settings_->setValue(kDrawing, remembered(file));
    show_state();
}

void ResultsSettings::set_check(bool on) {
    settings_->setValue(kCheck, on);
    show_state();
}

void ResultsSettings::set_limits(const LimitOverrides& limits) {
    // This is a copy because limit_slot takes a non-const reference.
    LimitOverrides l = limits;
    for (int i = 0; i < kLimitCount; ++i) {
        // Unset limits are removed rather than stored, so request() leaves them empty.
        if (*limit_slot(l, i))
            settings_->setValue(kLimits[i], **limit_slot(l, i));
        else
            settings_->remove(kLimits[i]);
    }
    if (l.velocity_rule)
        settings_->setValue(kVelocityCriterion, *l.velocity_rule == VelocityRule::Criterion);
    else
        settings_->remove(kVelocityCriterion);
    show_state();
}

void ResultsSettings::set_drawing_settings(const drawing::Colouring& colouring,
                                           const std::vector<std::vector<std::string>>& paths) {
    settings_->setValue(kDrawingColour, QString::fromStdString(drawing::colouring_text(colouring)));
    QStringList lines;
    for (const std::vector<std::string>& path : paths) lines << path_text(path);
    // An empty list removes the key instead of storing an empty list.
    if (lines.isEmpty())
        settings_->remove(kProfiles);
    else
        settings_->setValue(kProfiles, lines);
    show_state();
}

void ResultsSettings::choose_xlsx(bool checked) {
    // `checked` is the command's new check state. Unchecking, or cancelling the dialog, stores an
    // empty text and so clears the destination.
    set_xlsx(checked ? ask(ResultsOutput::Workbook) : QString());
}

void ResultsSettings::choose_csv(bool checked) {
    set_csv_dir(checked ? ask(ResultsOutput::CsvFolder) : QString());
}

void ResultsSettings::choose_drawing(bool checked) {
    set_drawing(checked ? ask(ResultsOutput::Drawing) : QString());
}

void ResultsSettings::edit_drawing_settings() {
    const ResultsRequest r = request();
    DrawingDialog dialog(r.colouring, r.profile_paths, window_);
    // accept has already rejected bad lines, so paths() holds a value here; value_or keeps the
    // stored paths otherwise.
    if (dialog.exec() == QDialog::Accepted)
        set_drawing_settings(dialog.colouring(), dialog.paths().value_or(r.profile_paths));
}

void ResultsSettings::edit_limits() {
    // The dialog starts from the stored overrides, not from the defaults.
    LimitsDialog dialog(request().limits, window_);
    if (dialog.exec() == QDialog::Accepted) set_limits(dialog.limits());
}

// The menu shows what is set: checked commands, each with where it writes
// (relative to the data file's folder when it is inside it).
void ResultsSettings::show_state() {
    // The check marks follow the resolved request, while the texts show the stored value, which
    // may be relative to the data folder.
    const ResultsRequest r = request();
    xlsx_action->setChecked(!r.xlsx.empty());
    csv_action->setChecked(!r.csv_dir.empty());
    check_action->setChecked(r.pressure_check);
    drawing_action->setChecked(!r.drawing.empty());
    auto show = [this](QAction* action, const char* text, const char* key) {
        const QString where = settings_->value(key).toString();
        action->setText(where.isEmpty() ? u8(text) : u8(text) + u8("  → ") + where);
        action->setStatusTip(where);
    };
    show(xlsx_action, "結果をブック (xlsx) に書く...", kXlsx);
    show(csv_action, "結果を CSV に書く...", kCsv);
    show(drawing_action, "管網図と動水勾配線図を描く...", kDrawing);
}

}  // namespace pna::gui
