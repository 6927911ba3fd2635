/*
 * Builds the results workspace: case and map controls on top, the NetworkMap beside a details
 * label and tabs holding node, pipe and check tables, the profile and the report text. show_run
 * takes the RunSnapshot, compares it with the run shown before to get changes by case, and refills
 * the case box; show_case then pushes the chosen case into the map, the tables and the profile. A
 * map click and a table click both end in select, which marks the map item, fills the details and
 * picks matching rows in each table. The report is read once per run, and a node moved on the map
 * is saved by write_side_file.
 */
#include "app/gui/workspace/results_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <fstream>
#include <sstream>

#include "app/gui/qt_text.h"
#include "app/gui/workspace/map_colours.h"
#include "io/file_checks.h"
#include "io/text.h"

namespace pna::gui {

// The settings key holding whether results are shown at the end of a run.
const char* const ResultsView::kDefaultKey = "workspace/results_by_default";

namespace {

QString fixed(double v, int decimals) {
    return QString::number(v, 'f', decimals);
}
QString signed_fixed(double v, int decimals) {
    // A plus sign only above zero; negatives already carry their minus and zero gets none.
    return (v > 0 ? QStringLiteral("+") : QString()) + fixed(v, decimals);
}
QString verdict(Verdict v) {
    return q(verdict_text(v));
}
const QColor kChangedRow(255, 214, 245);

QTableView* make_table(QWidget* parent, QAbstractItemModel* model, const char* name) {
    auto* t = new QTableView(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setModel(model);
    t->setSortingEnabled(true);
    // The report's order until a heading is clicked.
    t->sortByColumn(-1, Qt::AscendingOrder);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are one text line plus 6 px high.
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    t->horizontalHeader()->setDefaultSectionSize(84);
    return t;
}

// A sorting proxy over a model, sorting by the values, not their text.
QSortFilterProxyModel* sorted(QAbstractItemModel* model, QObject* parent) {
    auto* p = new QSortFilterProxyModel(parent);
    p->setSourceModel(model);
    // Sorting reads the model's sort role rather than the display text, so numbers sort by value.
    p->setSortRole(ValueTableModel::kSortRole);
    return p;
}

}  // namespace

ResultsView::ResultsView(QSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    setObjectName(QStringLiteral("results_view"));
    // Kept as a member so opening a file can be replaced; every open button goes through it.
    open_url = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    auto* top = new QHBoxLayout;
    case_box = new QComboBox(this);
    case_box->setObjectName(QStringLiteral("case_box"));
    case_box->setMinimumContentsLength(12);
    colour_box = new QComboBox(this);
    colour_box->setObjectName(QStringLiteral("colour_box"));
    colour_box->addItems({u("有効水頭"), u("流速"), u("水圧照査")});
    labels_box = new QCheckBox(u("注記"), this);
    labels_box->setChecked(true);
    fit_button = new QToolButton(this);
    fit_button->setText(u("全体を表示"));
    move_button = new QToolButton(this);
    move_button->setObjectName(QStringLiteral("move_button"));
    move_button->setText(u("節点を動かす"));
    move_button->setCheckable(true);
    move_button->setToolTip(u("節点をドラッグして動かし、節点の位置のファイルに書きます"));
    changes_label = new QLabel(this);
    changes_label->setObjectName(QStringLiteral("changes_label"));
    results_default_box = new QCheckBox(u("計算の終わりに結果を表示する"), this);
    results_default_box->setObjectName(QStringLiteral("results_default_box"));
    // The checkbox starts from the stored setting, false when none is stored.
    results_default_box->setChecked(settings_.value(u(kDefaultKey), false).toBool());
    top->addWidget(new QLabel(u("ケース"), this));
    top->addWidget(case_box);
    top->addSpacing(12);
    top->addWidget(new QLabel(u("色分け"), this));
    top->addWidget(colour_box);
    top->addWidget(labels_box);
    top->addWidget(fit_button);
    top->addWidget(move_button);
    top->addSpacing(12);
    top->addWidget(changes_label, 1);
    top->addWidget(results_default_box);

    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("results_splitter"));
    map = new NetworkMap(splitter);
    // The map's tooltip text is the same text select puts in the details label.
    map->describe = [this](const MapItem& item) { return describe(item); };

    auto* side = new QWidget(splitter);
    auto* side_layout = new QVBoxLayout(side);
    side_layout->setContentsMargins(0, 0, 0, 0);
    details = new QLabel(u("地図の節点か管路をクリックすると、その値を表示します"), side);
    details->setObjectName(QStringLiteral("details"));
    details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    details->setFrameShape(QFrame::StyledPanel);
    details->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    details->setMinimumHeight(details->fontMetrics().height() * 6);
    details->setWordWrap(true);

    // Column order must match the cells fill_tables writes: the last node column is cells[5], the
    // change of effective head.
    node_model = new ValueTableModel({{u("節点"), -1},
                                      {u("動水頭 (m)"), 3},
                                      {u("地盤高 (m)"), 3},
                                      {u("有効水頭 (m)"), 3},
                                      {u("静水圧 (m)"), 3},
                                      {u("有効水頭の差 (m)"), 3}},
                                     this);
    // The last two pipe columns are cells[10] and cells[11], the changes of flow and velocity
    // written by fill_tables.
    pipe_model = new ValueTableModel({{u("区間"), 0},
                                      {u("始点"), -1},
                                      {u("終点"), -1},
                                      {u("口径 (mm)"), 0},
                                      {u("C"), 0},
                                      {u("延長 (m)"), 0},
                                      {u("流量 (L/s)"), 3},
                                      {u("流速 (m/s)"), 3},
                                      {u("動水勾配 (‰)"), 3},
                                      {u("損失水頭 (m)"), 3},
                                      {u("流量の差 (L/s)"), 3},
                                      {u("流速の差 (m/s)"), 3}},
                                     this);
    check_model = new ValueTableModel({{u("種別"), -1},
                                       {u("節点・管路"), -1},
                                       {u("有効水頭 (m)"), 3},
                                       {u("静水圧 (m)"), 3},
                                       {u("流速 (m/s)"), 3},
                                       {u("判定"), -1},
                                       {u("余裕"), 3}},
                                      this);
    tabs = new QTabWidget(side);
    tabs->setObjectName(QStringLiteral("results_tabs"));
    node_table = make_table(tabs, sorted(node_model, this), "node_table");
    pipe_table = make_table(tabs, sorted(pipe_model, this), "pipe_table");
    // The check table goes through CategoryFilter so the filter combo can limit rows by their
    // category, which fill_tables sets to the verdict text.
    check_proxy_ = new CategoryFilter(this);
    check_proxy_->setSourceModel(check_model);
    check_proxy_->setSortRole(ValueTableModel::kSortRole);
    auto* check_page = new QWidget(tabs);
    auto* check_layout = new QVBoxLayout(check_page);
    check_layout->setContentsMargins(0, 0, 0, 0);
    check_filter = new QComboBox(check_page);
    check_filter->setObjectName(QStringLiteral("check_filter"));
    check_filter->addItems({u("すべて"), u("不可"), u("不可と注意")});
    check_table = make_table(check_page, check_proxy_, "check_table");
    check_layout->addWidget(check_filter);
    check_layout->addWidget(check_table);

    auto* profile_page = new QWidget(tabs);
    auto* profile_layout = new QVBoxLayout(profile_page);
    profile_layout->setContentsMargins(0, 0, 0, 0);
    profile_path = new QComboBox(profile_page);
    profile_path->setObjectName(QStringLiteral("profile_path"));
    profile_path->addItems(
        {u("水源から最も不利な節点まで"), u("地図でクリックした二つの節点の間")});
    profile = new ProfileView(profile_page);
    profile_layout->addWidget(profile_path);
    profile_layout->addWidget(profile, 1);

    auto* report_page = new QWidget(tabs);
    auto* report_layout = new QVBoxLayout(report_page);
    report_layout->setContentsMargins(0, 0, 0, 0);
    auto* report_bar = new QHBoxLayout;
    report_jump = new QComboBox(report_page);
    report_jump->setObjectName(QStringLiteral("report_jump"));
    open_report = new QPushButton(u("報告書を開く"), report_page);
    open_pdf = new QPushButton(u("印刷の PDF を開く"), report_page);
    open_workbook = new QPushButton(u("結果のブックを開く"), report_page);
    open_drawing = new QPushButton(u("管網図を開く"), report_page);
    report_bar->addWidget(new QLabel(u("移動"), report_page));
    report_bar->addWidget(report_jump, 1);
    for (QPushButton* b : {open_report, open_pdf, open_workbook, open_drawing})
        report_bar->addWidget(b);
    report_text = new QPlainTextEdit(report_page);
    report_text->setObjectName(QStringLiteral("report_text"));
    report_text->setReadOnly(true);
    report_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("Noto Sans Mono CJK JP"));
    mono.setStyleHint(QFont::Monospace);
    report_text->setFont(mono);
    report_layout->addLayout(report_bar);
    report_layout->addWidget(report_text);

    tabs->addTab(node_table, u("節点"));
    tabs->addTab(pipe_table, u("管路"));
    tabs->addTab(check_page, u("水圧照査"));
    tabs->addTab(profile_page, u("縦断"));
    tabs->addTab(report_page, u("報告書"));
    side_layout->addWidget(details);
    side_layout->addWidget(tabs, 1);
    splitter->addWidget(map);
    splitter->addWidget(side);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);

    connect(case_box, &QComboBox::currentIndexChanged, this, [this](int i) {
        // A cleared box reports -1, which is ignored.
        if (i >= 0) show_case(i);
    });
    connect(colour_box, &QComboBox::currentIndexChanged, this,
            [this](int i) { map->set_colouring(static_cast<MapColouring>(std::max(0, i))); });
    connect(labels_box, &QCheckBox::toggled, map, &NetworkMap::set_labels);
    connect(fit_button, &QToolButton::clicked, map, &NetworkMap::fit);
    connect(move_button, &QToolButton::toggled, map, &NetworkMap::set_moving);
    connect(results_default_box, &QCheckBox::toggled, this,
            [this](bool on) { settings_.setValue(u(kDefaultKey), on); });
    connect(map, &NetworkMap::itemSelected, this, [this](const MapItem& item) { select(item); });
    // Every finished node drag rewrites the side file.
    connect(map, &NetworkMap::nodeMoved, this, &ResultsView::write_side_file);
    connect(check_filter, &QComboBox::currentIndexChanged, this,
            [this](int i) { set_check_filter(static_cast<CheckFilter>(std::max(0, i))); });
    connect(profile_path, &QComboBox::currentIndexChanged, this,
            [this](int i) { set_profile_path(static_cast<ProfilePath>(std::max(0, i))); });
    for (QTableView* t : {node_table, pipe_table, check_table})
        connect(t, &QTableView::clicked, this, &ResultsView::table_clicked);
    connect(report_jump, &QComboBox::activated, this, [this](int i) {
        // Each jump item carries the block number recorded by load_report.
        const int block = report_jump->itemData(i).toInt();
        QTextCursor c(report_text->document()->findBlockByNumber(block));
        report_text->setTextCursor(c);
        report_text->centerCursor();
    });
    // Each button reads its path from the run current at click time, and an open that fails is
    // reported through message.
    auto opener = [this](QPushButton* b,
                         std::function<std::filesystem::path(const RunSnapshot&)> f) {
        connect(b, &QPushButton::clicked, this, [this, f] {
            if (!run_) return;
            const std::filesystem::path p = f(*run_);
            if (!open_url(QUrl::fromLocalFile(q(p.string()))))
                emit message(u("開けません: ") + q(p.string()));
        });
    };
    opener(open_report, [](const RunSnapshot& s) { return s.report_file; });
    opener(open_pdf, [](const RunSnapshot& s) { return s.printed_pdf; });
    opener(open_workbook, [](const RunSnapshot& s) { return s.workbook; });
    opener(open_drawing, [](const RunSnapshot& s) { return s.drawing; });
}

ResultsView::~ResultsView() = default;

void ResultsView::show_run(RunSnapshot run, bool report_now) {
    // The case shown before is remembered so the same index can be shown in the new run.
    const int shown = case_box->currentIndex();
    // Changes exist only against an earlier run; once one has been compared, compared_ stays true
    // for every later run.
    if (run_) {
        changes_ = compare_runs(run_->results, run.results);
        compared_ = true;
    }
    run_ = std::make_unique<RunSnapshot>(std::move(run));
    // cases_ points into the new snapshot's results.
    cases_ = run_->results.in_case_order();
    {
        // Blocked so filling the box doesn't call show_case once per item.
        const QSignalBlocker block(case_box);
        case_box->clear();
        for (const CaseResults* c : cases_)
            case_box->addItem(QString::number(c->case_no) + QStringLiteral("  ") + q(c->case_name));
    }
    map->set_run(run_.get());
    if (compared_) {
        // Counts are summed over every case, not only the one shown.
        size_t nodes = 0, pipes = 0;
        for (const auto& [no, c] : changes_) {
            nodes += c.nodes.size();
            pipes += c.pipes.size();
        }
        changes_label->setText(changes_.empty()
                                   ? u("前回の計算と同じ結果です")
                                   : u("前回の計算から変わった値: 節点 ") + QString::number(nodes) +
                                         u("、管路 ") + QString::number(pipes) +
                                         u(" (全ケース、色の縁取りと表の色で表示)"));
    } else {
        changes_label->clear();
    }
    show_files();
    // The earlier index is kept while it still exists, else the first case: index 3 with a new run
    // of two cases gives 0.
    const int index = shown >= 0 && shown < static_cast<int>(cases_.size()) ? shown : 0;
    {
        const QSignalBlocker block(case_box);
        case_box->setCurrentIndex(cases_.empty() ? -1 : index);
    }
    // Called directly because the box's signal was blocked while its index was set.
    show_case(index);
    report_loaded_ = false;
    report_text->clear();
    report_jump->clear();
    // The report is read now, or deferred with a zero-delay timer until control returns to the
    // event loop.
    if (report_now)
        load_report();
    else
        QTimer::singleShot(0, this, [this] { load_report(); });
}

void ResultsView::show_files() {
    auto exists = [](const std::filesystem::path& p) {
        std::error_code ec;
        // The error_code form doesn't throw; an empty or missing path, or an error, leaves its
        // button disabled.
        return !p.empty() && std::filesystem::is_regular_file(p, ec);
    };
    open_report->setEnabled(exists(run_->report_file));
    open_pdf->setEnabled(exists(run_->printed_pdf));
    open_workbook->setEnabled(exists(run_->workbook));
    open_drawing->setEnabled(exists(run_->drawing));
}

void ResultsView::show_case(int index) {
    // An index out of range leaves no case, so the map and every table are emptied.
    case_ = index >= 0 && index < static_cast<int>(cases_.size())
                ? cases_[static_cast<size_t>(index)]
                : nullptr;
    if (case_box->currentIndex() != index) {
        const QSignalBlocker block(case_box);
        case_box->setCurrentIndex(index);
    }
    const CaseChanges* changes = nullptr;
    if (case_) {
        const auto it = changes_.find(case_->case_no);
        if (it != changes_.end()) changes = &it->second;
    }
    map->set_case(case_, changes);
    fill_tables();
    update_profile();
    // Selecting again makes the details and table rows show the new case's values for the same
    // item.
    if (map->selected().kind != MapItemKind::None) select(map->selected());
}

void ResultsView::next_case() {
    if (cases_.empty()) return;
    // Wraps to the first case: at index 2 of three cases the next is 0.
    show_case((case_box->currentIndex() + 1) % static_cast<int>(cases_.size()));
}

void ResultsView::fill_tables() {
    std::vector<ValueRow> nodes, pipes, checks;
    if (case_) {
        const auto found = changes_.find(case_->case_no);
        const CaseChanges* ch = found == changes_.end() ? nullptr : &found->second;
        for (const NodeResult& n : case_->nodes) {
            ValueRow r{
                n.name, {q(n.name), n.grade, n.ground, n.effective, n.static_head, {}}, {}, {}};
            if (ch) {
                const auto c = ch->nodes.find(n.name);
                if (c != ch->nodes.end()) {
                    r.shade = kChangedRow;
                    // The change column is filled only when the node had a value before; otherwise
                    // it stays blank.
                    if (c->second.effective.before) r.cells[5] = c->second.effective.delta();
                }
            }
            nodes.push_back(std::move(r));
        }
        for (const PipeResult& p : case_->pipes) {
            const std::string key = pipe_key(p.from, p.to);
            ValueRow r{key,
                       {p.section,
                        q(p.from),
                        q(p.to),
                        p.diameter,
                        p.c ? QVariant(*p.c) : QVariant(),
                        p.length,
                        p.flow,
                        p.velocity,
                        p.gradient,
                        p.head_loss,
                        {},
                        {}},
                       {},
                       {}};
            if (ch) {
                const auto c = ch->pipes.find(key);
                if (c != ch->pipes.end()) {
                    r.shade = kChangedRow;
                    if (c->second.flow.before) r.cells[10] = c->second.flow.delta();
                    if (c->second.velocity.before) r.cells[11] = c->second.velocity.delta();
                }
            }
            pipes.push_back(std::move(r));
        }
        std::map<int, const PipeResult*> by_section;
        for (const PipeResult& p : case_->pipes) by_section.emplace(p.section, &p);
        for (const NodeCheck& n : run_->check.nodes) {
            if (n.case_no != case_->case_no) continue;
            // Same verdict rule as the map: the worse of the two, and sources not judged.
            const Verdict v = n.source ? Verdict::NotJudged : worse(n.min_verdict, n.max_verdict);
            ValueRow r{n.node,
                       {u("節点"),
                        q(n.node),
                        n.effective,
                        n.static_head,
                        {},
                        verdict(v),
                        n.source ? QVariant() : QVariant(n.margin())},
                       {},
                       {}};
            // The category holds the verdict text, which set_check_filter compares with.
            r.category = verdict(v);
            if (v == Verdict::Fail || v == Verdict::Caution)
                r.shade = verdict_colour(v).lighter(170);
            checks.push_back(std::move(r));
        }
        for (const PipeCheck& p : run_->check.pipes) {
            if (p.case_no != case_->case_no) continue;
            ValueRow r{pipe_key(p.from, p.to),
                       {u("管路"),
                        q(p.from) + QStringLiteral(" → ") + q(p.to),
                        {},
                        {},
                        p.velocity,
                        verdict(p.verdict),
                        p.margin},
                       {},
                       {}};
            r.category = verdict(p.verdict);
            if (p.verdict == Verdict::Fail || p.verdict == Verdict::Caution)
                r.shade = verdict_colour(p.verdict).lighter(170);
            checks.push_back(std::move(r));
        }
    }
    node_model->set_rows(std::move(nodes));
    pipe_model->set_rows(std::move(pipes));
    check_model->set_rows(std::move(checks));
}

void ResultsView::set_check_filter(CheckFilter filter) {
    // When the combo disagrees, setting its index fires currentIndexChanged, which calls back here
    // with the same filter and then applies it.
    if (check_filter->currentIndex() != static_cast<int>(filter)) {
        check_filter->setCurrentIndex(static_cast<int>(filter));
        return;  // the combo's signal comes back here
    }
    switch (filter) {
        case CheckFilter::All:
            // All passes an empty list; the other filters pass the verdict texts used as
            // categories in fill_tables.
            check_proxy_->allow({});
            break;
        case CheckFilter::Failed:
            check_proxy_->allow({verdict(Verdict::Fail)});
            break;
        case CheckFilter::FailedOrCaution:
            check_proxy_->allow({verdict(Verdict::Fail), verdict(Verdict::Caution)});
            break;
    }
}

void ResultsView::set_profile_path(ProfilePath path) {
    if (profile_path->currentIndex() != static_cast<int>(path)) {
        profile_path->setCurrentIndex(static_cast<int>(path));
        return;  // the combo's signal comes back here
    }
    // Changing the path kind drops any nodes picked for the two-node profile.
    picked_.clear();
    update_profile();
}

void ResultsView::update_profile() {
    if (!case_ || !run_) {
        profile->set_profile({}, {}, 0);
        return;
    }
    double min_head = 0;
    // The minimum head of this case; the last matching entry wins, and 0 when none matches.
    for (const CaseCheck& c : run_->check.cases)
        if (c.case_no == case_->case_no) min_head = c.min_head;
    std::vector<std::string> path;
    QString title;
    if (profile_path->currentIndex() == static_cast<int>(ProfilePath::LeastFavourable)) {
        const std::string target = drawing::least_favourable_node(*case_, min_head);
        // With no least favourable node the path stays empty and the profile shows its message.
        if (!target.empty()) path = drawing::supply_path(*case_, target);
        title = u("水源から最も不利な節点 ") + q(target) + u(" まで");
    } else if (picked_.size() < 2) {
        title = u("地図で節点を二つクリックしてください") +
                (picked_.empty() ? QString() : u(" (一つ目: ") + q(picked_[0]) + u(")"));
    } else {
        try {
            // path_through may throw; its message becomes the title and the path stays empty.
            path = drawing::path_through(*case_, picked_);
            title = u("節点 ") + q(picked_[0]) + u(" から ") + q(picked_[1]) + u(" まで");
        } catch (const std::exception& e) {
            title = q(e.what());
        }
    }
    title += u("  (") + q(case_->case_name) + u(")");
    // A path of fewer than two nodes gives no points, which the profile view shows as its message.
    profile->set_profile(path.size() >= 2 ? drawing::path_profile(*case_, path)
                                          : std::vector<drawing::ProfilePoint>{},
                         title, min_head);
}

void ResultsView::select_row(QTableView* view, ValueTableModel* model, const std::string& key) {
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(view->model());
    // The source row is mapped through the table's proxy; a row missing from the model, or hidden
    // by the check filter, clears the selection instead.
    const int row = model->row_of(key);
    if (row < 0 || !proxy) {
        view->clearSelection();
        return;
    }
    const QModelIndex at = proxy->mapFromSource(model->index(row, 0));
    if (!at.isValid()) {
        view->clearSelection();
        return;
    }
    view->selectRow(at.row());
    view->scrollTo(at);
}

void ResultsView::select(const MapItem& item) {
    map->select(item);
    if (item.kind == MapItemKind::None) {
        details->setText(u("地図の節点か管路をクリックすると、その値を表示します"));
        return;
    }
    details->setText(describe(item));
    if (item.kind == MapItemKind::Node &&
        profile_path->currentIndex() == static_cast<int>(ProfilePath::TwoNodes)) {
        // A third pick starts a new pair, and the same node twice in a row is ignored: picks A, B
        // give the profile from A to B, then C leaves only C.
        if (picked_.size() >= 2) picked_.clear();
        if (picked_.empty() || picked_.back() != item.key) picked_.push_back(item.key);
        update_profile();
    }
    if (item.kind == MapItemKind::Node) {
        select_row(node_table, node_model, item.key);
        // The tab switches only away from the other kind's table, leaving the check, profile and
        // report tabs where they are.
        if (tabs->currentWidget() == pipe_table) tabs->setCurrentWidget(node_table);
    } else {
        select_row(pipe_table, pipe_model, item.key);
        if (tabs->currentWidget() == node_table) tabs->setCurrentWidget(pipe_table);
    }
    // The check table holds rows of both kinds under the same keys, so it is searched for either.
    select_row(check_table, check_model, item.key);
}

void ResultsView::table_clicked(const QModelIndex& index) {
    // The key role comes through the proxy's data unchanged.
    const std::string key = index.data(ValueTableModel::kKeyRole).toString().toStdString();
    // A key holding the character '\x1f' is taken as a pipe, any other as a node.
    const bool pipe = key.find('\x1f') != std::string::npos;
    select({pipe ? MapItemKind::Pipe : MapItemKind::Node, key});
}

QString ResultsView::describe(const MapItem& item) const {
    // Without a case or run, and for an item not found in the case, the text is empty.
    if (!case_ || !run_) return {};
    const auto found = changes_.find(case_->case_no);
    const CaseChanges* ch = found == changes_.end() ? nullptr : &found->second;
    QStringList lines;
    auto row = [&lines](const char* name, const QString& value, const char* unit) {
        lines << u(name) + QStringLiteral("  ") + value +
                     (*unit ? QStringLiteral(" ") + u(unit) : QString());
    };
    if (item.kind == MapItemKind::Node) {
        for (const NodeResult& n : case_->nodes) {
            if (n.name != item.key) continue;
            lines << u("節点 ") + q(n.name) + (n.source ? u(" (水源)") : QString());
            row("動水頭", fixed(n.grade, 3), "m");
            row("地盤高", fixed(n.ground, 3), "m");
            row("有効水頭", fixed(n.effective, 3), "m");
            row("静水圧", fixed(n.static_head, 3), "m");
            // Sources have no node check line.
            for (const NodeCheck& c : run_->check.nodes)
                if (c.case_no == case_->case_no && c.node == n.name && !c.source)
                    row("水圧照査",
                        verdict(worse(c.min_verdict, c.max_verdict)) + u(" (余裕 ") +
                            fixed(c.margin(), 3) + u(" m)"),
                        "");
            if (ch) {
                const auto c = ch->nodes.find(n.name);
                if (c != ch->nodes.end())
                    row("前回からの変化",
                        c->second.effective.before
                            ? u("有効水頭 ") + signed_fixed(c->second.effective.delta(), 3) +
                                  u(" m")
                            : u("前回はありません"),
                        "");
            }
        }
    } else if (item.kind == MapItemKind::Pipe) {
        for (const PipeResult& p : case_->pipes) {
            if (pipe_key(p.from, p.to) != item.key) continue;
            QString head = u("管路 ") + q(p.from) + QStringLiteral(" → ") + q(p.to) + u(" (区間 ") +
                           QString::number(p.section) + QStringLiteral(")");
            for (const PipeDevice& d : run_->devices)
                if (pipe_key(d.from, d.to) == item.key) head += QStringLiteral("  ") + q(d.label);
            lines << head;
            row("口径", fixed(p.diameter, 0), "mm");
            row("C", p.c ? fixed(*p.c, 0) : u("(ウェストン公式)"), "");
            row("延長", fixed(p.length, 0), "m");
            row("流量", fixed(p.flow, 3), "L/s");
            row("流速", fixed(p.velocity, 3), "m/s");
            row("動水勾配", fixed(p.gradient, 3), "‰");
            row("損失水頭", fixed(p.head_loss, 3), "m");
            for (const PipeCheck& c : run_->check.pipes)
                if (c.case_no == case_->case_no && c.section == p.section)
                    row("流速の照査", verdict(c.verdict), "");
            if (ch) {
                const auto c = ch->pipes.find(item.key);
                if (c != ch->pipes.end()) {
                    const PipeChange& pc = c->second;
                    // A pipe with no value before is new since the last run.
                    if (!pc.flow.before) {
                        row("前回からの変化", u("前回はありません"), "");
                    } else {
                        QString text = u("流量 ") + signed_fixed(pc.flow.delta(), 3) +
                                       u(" L/s、流速 ") + signed_fixed(pc.velocity.delta(), 3) +
                                       u(" m/s");
                        // The diameter is shown only when it changed.
                        if (pc.diameter.changed())
                            text += u("、口径 ") + fixed(*pc.diameter.before, 0) +
                                    QStringLiteral(" → ") + fixed(pc.diameter.after, 0) + u(" mm");
                        row("前回からの変化", text, "");
                    }
                }
            }
        }
    }
    return lines.join(QLatin1Char('\n'));
}

void ResultsView::load_report() {
    if (report_loaded_ || !run_) return;
    // Set before reading, so a missing or unreadable file isn't tried again for this run.
    report_loaded_ = true;
    std::error_code ec;
    if (run_->report_file.empty() || !std::filesystem::is_regular_file(run_->report_file, ec)) {
        report_text->setPlainText(
            u("報告書のファイルはありません (プリンタに送られたか、書かれていません)"));
        return;
    }
    std::ifstream in(run_->report_file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // The file is read as bytes and converted from CP932, and carriage returns are dropped so each
    // line becomes one text block.
    std::string text = cp932_to_utf8(bytes.str());
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    report_text->setPlainText(q(text));
    // The jumps: every title of a case's report and every table heading.
    const QTextDocument* doc = report_text->document();
    QString last_title;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QString line = b.text().trimmed();
        // Lines holding five asterisks but not starting with one are case titles; asterisks, the
        // text from the marker on, and ordinary and full-width spaces are removed, and the next
        // line is taken as the case name.
        if (line.contains(QStringLiteral("*****")) && !line.startsWith(QLatin1Char('*'))) {
            // "*** 水 理 計 算 書 *** 事業名 : ..." with the case on the next line.
            QString title = line;
            title.remove(QLatin1Char('*'));
            title = title.section(u("事業名"), 0, 0).simplified().remove(QLatin1Char(' '));
            title.remove(QChar(0x3000));
            QTextBlock next = b.next();
            const QString case_name = next.isValid() ? next.text().trimmed() : QString();
            report_jump->addItem(title + QStringLiteral("  ") + case_name, b.blockNumber());
        } else if (line.startsWith(u("［"))) {
            QString heading = line;
            heading.remove(QLatin1Char(' '));
            report_jump->addItem(QStringLiteral("    ") + heading, b.blockNumber());
        }
    }
}

void ResultsView::write_side_file(const QString& node) {
    if (!run_) return;
    const std::filesystem::path side = drawing::side_file_path(run_->data_file);
    try {
        // The whole run's positions are written, not only the moved node's, through an atomic file
        // write.
        write_file_atomically(side, drawing::side_file_text(run_->net, run_->positions), true);
        // The snapshot is marked as positioned from the side file once the write succeeds.
        run_->from_side_file = true;
        emit message(u("節点 ") + node + u(" を動かしました: ") + q(side.string()));
    } catch (const std::exception& e) {
        // A failed write is reported through message and leaves the positions moved on the map as
        // they are.
        emit message(u("節点の位置を保存できません: ") + q(e.what()));
    }
}

}  // namespace pna::gui
