/*
 * Holds the one option table that argument parsing, the help text, the manual pages and the bash
 * completion all read, so they say the same thing. Each entry ties an option id to a mode (Run,
 * Tools, Books, Window), a group, a kind of value, and its words in Japanese and English; here
 * each id appears at most once per mode, and option() looks an entry up by id and mode.
 * parse_arguments picks the mode from a command word among the arguments, then parse_run or
 * parse_tools turns argv into a Parsed whose option values value_mistake has checked. help_text,
 * tools_usage, manual_page and bash_completion format the same table as terminal text, roff and a
 * bash script.
 */
#include "app/common/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "drawing/value_classes.h"
#include "io/data_file.h"
#include "io/file_checks.h"
#include "io/text.h"
#include "io/version.h"

namespace pna::app {

namespace {

using enum Opt;
using M = Mode;
using G = Group;
using V = ValueKind;

// The column where the help of an option starts, and the width at which a
// synopsis is wrapped.
constexpr size_t kHelpColumn = 29;
// A synopsis line wraps before a word that would make it wider than this, counted in display
// columns from the line's start.
constexpr size_t kSynopsisWidth = 100;
// The indent of a command's help lines under its synopsis in help_text.
constexpr std::string_view kCommandIndent = "           ";

// The fields run in this order: id, name, short name, mode, group, value kind, value word in
// Japanese and English, help in Japanese and English, the Japanese message for a missing value, a
// heading in Japanese and English, and optionally the option it needs. Help and manual pages list
// entries in table order and leave out any entry whose Japanese help is empty, like the Books -o
// and --force. find_option returns the first match within a mode.
const OptionSpec kOptions[] = {
    // The run.
    {Yes, "--yes", "-y", M::Run, G::Run, V::None, "", "", "すべての問い合わせに「はい」と答えます",
     "answer yes (はい) to every question", "", "", ""},
    {Strict, "--strict", "", M::Run, G::Run, V::None, "", "",
     "警告のまま続けた計算は終了状態 3 で終わります\n"
     "(報告書の終わりの警告の欄に、値を読み替えた箇所が載ります)",
     "a run that went on after warnings ends with exit status 3\n"
     "(the block of warnings at the end of the report lists the values read otherwise)",
     "", "", ""},
    {Report, "--report", "", M::Run, G::Run, V::File, "報告書ファイル", "REPORT",
     "報告書を \"出力結果.txt\" ではなくこのファイルに書きます",
     "write the report to this file instead of \"出力結果.txt\"",
     "--report には報告書ファイルを指定してください", "", ""},
    {PrinterPdf, "--printer-pdf", "", M::Run, G::Run, V::File, "PDFファイル", "PDF",
     "印刷する報告書をプリンタではなくこの PDF ファイルに書きます",
     "write a printed report to this PDF file instead of the printer",
     "--printer-pdf には PDF ファイルを指定してください", "", ""},

    // The design step.
    {Design, "--design", "", M::Run, G::Run, V::DataFile, "データファイル", "DATAFILE",
     "管路ごとに単価表の口径を選び、すべてのケースで水圧照査を満たす\n"
     "最も安い設計を探して -o のデータファイルに書き、それを計算します\n"
     "(水圧の基準は --min-pressure などで指定できます)。ワークブックも読み、\n"
     "その管網シートの既設の印は --existing に加わります",
     "choose for every pipe a diameter of the unit-price table: the least-cost design\n"
     "that passes the pressure check in every case, written to the -o data file,\n"
     "which is then calculated (set the limits with --min-pressure and the others);\n"
     "a workbook is read too, the pipes its network sheet marks joining --existing",
     "--design にはデータファイルを指定してください", "口径の最適化:", "Designing the diameters:"},
    {Output, "-o", "", M::Run, G::Run, V::File, "設計データファイル", "DESIGNED",
     "(--design) 設計したデータファイル (入力と口径の欄のほかは同じ)。\n"
     ".xlsx ならそのワークブック (既設の印つき)",
     "(--design) the designed data file (the input's bytes but for the diameter fields);\n"
     "its workbook (existing pipes marked) when the name ends in .xlsx",
     "-o には出力ファイルが必要です", "", ""},
    {Force, "--force", "", M::Run, G::Run, V::None, "", "",
     "(--design) -o のファイルがすでにあるときは置き換えます",
     "(--design) replace an existing -o file", "", "", ""},
    {DesignTime, "--design-time", "", M::Run, G::Run, V::Limit, "秒", "SECONDS",
     "(--design) 探索の時間の上限 (60 秒)。時間切れではそれまでの最良の設計",
     "(--design) the time limit of the search (60 s); then the best design found",
     "--design-time には秒数を指定してください", "", ""},
    {DesignSeed, "--design-seed", "", M::Run, G::Run, V::Limit, "N", "N",
     "(--design) 遺伝的アルゴリズムの乱数の種 (1)。同じ種なら同じ設計",
     "(--design) the seed of the genetic algorithm (1): the same seed, the same design",
     "--design-seed には整数を指定してください", "", ""},
    {Existing, "--existing", "", M::Run, G::Run, V::PipeList, "節点-節点,...", "FROM-TO,...",
     "(--design) 口径を変えない既設管 (両端の節点名を - でつなぐ)",
     "(--design) existing pipes, which keep their diameters (the two node names joined by -)",
     "--existing には管路を指定してください", "", ""},
    {MinDiameter, "--min-diameter", "", M::Run, G::Run, V::Limit, "mm", "MM",
     "(--design) 選ぶ口径の下限 (mm)", "(--design) the least diameter to choose (mm)",
     "--min-diameter には口径を指定してください", "", ""},
    {MaxDiameter, "--max-diameter", "", M::Run, G::Run, V::Limit, "mm", "MM",
     "(--design) 選ぶ口径の上限 (mm)", "(--design) the largest diameter to choose (mm)",
     "--max-diameter には口径を指定してください", "", ""},

    // The data-file tools.
    {Check, "--check", "", M::Tools, G::Command, V::DataFile, "データファイル", "DATAFILE",
     "計算せずにデータファイルを調べ、問題を行番号付きで示します (問題なし 0、あり 1)",
     "check the data file without calculating and list its problems with their line numbers\n"
     "(status 0 when there are none, 1 when there are)",
     "--check にはファイルが必要です", "", ""},
    {ImportInp, "--import-inp", "", M::Tools, G::Command, V::Inp, "管網.inp", "NETWORK.inp",
     "INP の管網から水道 (--agricultural では農水) のデータファイルを作ります",
     "make a water-supply data file (agricultural with --agricultural) from an INP network",
     "--import-inp にはファイルが必要です", "", ""},
    {ExportInp, "--export-inp", "", M::Tools, G::Command, V::DataFile, "データファイル", "DATAFILE",
     "データファイルのケース 1 を INP の管網として書き出します\n"
     "-o のファイルがすでにあるときは --force で置き換えます",
     "write case 1 of the data file as an INP network\n"
     "an existing -o file is replaced only with --force",
     "--export-inp にはファイルが必要です", "", ""},
    {DataToXlsx, "--data-to-xlsx", "", M::Books, G::Command, V::DataFile, "データファイル",
     "DATAFILE", "データファイルをワークブック (シートごとの表) に書き出します",
     "write the data file as a workbook (one table per sheet)", "--data-to-xlsx には入力が必要です",
     "", ""},
    {DataFromXlsx, "--data-from-xlsx", "", M::Books, G::Command, V::Workbook, "ブック.xlsx",
     "BOOK.xlsx", "ワークブックからデータファイルを作ります (既存のファイルは --force で置き換え)",
     "make a data file from a workbook (an existing file is replaced only with --force)",
     "--data-from-xlsx には入力が必要です", "", ""},
    {DataToCsv, "--data-to-csv", "", M::Books, G::Command, V::DataFile, "データファイル",
     "DATAFILE", "データファイルをシートごとの CSV ファイル (UTF-8) でフォルダに書き出します",
     "write the data file as one CSV file (UTF-8) per sheet into a folder",
     "--data-to-csv には入力が必要です", "", ""},
    {DataFromCsv, "--data-from-csv", "", M::Books, G::Command, V::Folder, "フォルダ", "FOLDER",
     "シートごとの CSV ファイルのフォルダからデータファイルを作ります",
     "make a data file from a folder of CSV files, one per sheet",
     "--data-from-csv には入力が必要です", "", ""},
    {Output, "-o", "", M::Tools, G::Tool, V::File, "出力", "OUTPUT",
     "コマンドの出力 (--data-to-csv ではフォルダ)",
     "the command's output (a folder for --data-to-csv)", "-o には出力ファイルが必要です", "", ""},
    {Force, "--force", "", M::Tools, G::Tool, V::None, "", "",
     "-o の出力がすでにあるときは置き換えます", "replace an existing -o output", "", "", ""},
    {Agricultural, "--agricultural", "", M::Tools, G::Tool, V::None, "", "",
     "(--import-inp) 農水のデータファイルを作ります",
     "(--import-inp) make an agricultural data file", "", "", ""},
    {Verbose, "--verbose", "", M::Tools, G::Tool, V::None, "", "",
     "(--import-inp) 同じ種類の警告を一つずつ示します",
     "(--import-inp) list every warning, also those of one kind", "", "", ""},
    {Sizes, "--sizes", "", M::Tools, G::Tool, V::NumberList, "口径,口径,...", "MM,MM,...",
     "(--import-inp) 口径が仮の値 (1 mm 以下) の管路を計算で決めるときの\n"
     "口径表 (mm)",
     "(--import-inp) the nominal diameters (mm) from which the diameters of pipes given\n"
     "as placeholders (1 mm or less) are chosen by calculation",
     "--sizes には値が必要です", "", ""},
    {ProvisionalDiameter, "--provisional-diameter", "", M::Tools, G::Tool, V::Number, "口径", "MM",
     "(--import-inp) そのときの仮口径 (mm)",
     "(--import-inp) the provisional diameter (mm) of that calculation",
     "--provisional-diameter には値が必要です", "", ""},
    {Gradient, "--gradient", "", M::Tools, G::Tool, V::Number, "‰", "PERMILLE",
     "(--import-inp) そのときの仮動水勾配 (‰)",
     "(--import-inp) the hydraulic gradient (per mille) that calculation aims at",
     "--gradient には値が必要です", "", ""},
    {Sized, "--sized", "", M::Tools, G::Tool, V::None, "", "",
     "(--export-inp) 計算をして、計算が使った (決めた) 口径を書き出します",
     "(--export-inp) calculate, and write the diameters the calculation used (or chose)", "", "",
     ""},
    // The workbook tools take the same -o and --force.
    {Output, "-o", "", M::Books, G::Tool, V::File, "出力", "OUTPUT", "", "",
     "-o には出力が必要です", "", ""},
    {Force, "--force", "", M::Books, G::Tool, V::None, "", "", "", "", "", "", ""},

    {Help, "--help", "-h", M::Run, G::Info, V::None, "", "", "この説明を表示します",
     "show this help", "", "", ""},
    {Version, "--version", "", M::Run, G::Info, V::None, "", "", "版を表示します",
     "show the version", "", "", ""},
    {EndOfOptions, "--", "", M::Run, G::Info, V::None, "", "",
     "これより後はオプションではなくデータファイルです",
     "what follows is the data file, not an option", "", "", ""},

    // The results outputs.
    {ResultsXlsx, "--results-xlsx", "", M::Run, G::Results, V::File, "ファイル", "FILE",
     "計算結果の表をブック (xlsx) に書きます",
     "write the tables of the results to a workbook (xlsx)",
     "--results-xlsx には値を指定してください", "", ""},
    {ResultsCsv, "--results-csv", "", M::Run, G::Results, V::Folder, "フォルダ", "FOLDER",
     "計算結果の表を CSV (UTF-8) でフォルダに書きます",
     "write the tables of the results as CSV files (UTF-8) into the folder",
     "--results-csv には値を指定してください", "", ""},
    {PressureCheck, "--pressure-check", "", M::Run, G::Results, V::None, "", "",
     "水圧照査を行い、結果を経過に示します",
     "check the pressures and velocities and show the result in the progress", "", "", ""},
    {MinPressure, "--min-pressure", "", M::Run, G::Results, V::Limit, "MPa", "MPA",
     "最小動水圧、消火栓を使わないケース (以上)\n"
     "水道 0.15 MPa (15.296 m)、農業用水 0.05 MPa (5.099 m)",
     "least dynamic pressure of a case without hydrants (at least)\n"
     "water supply 0.15 MPa (15.296 m), agricultural 0.05 MPa (5.099 m)",
     "--min-pressure には値を指定してください",
     "水圧照査の基準 (水道の既定値は水道施設の技術的基準を定める省令 (配水施設) による。\n"
     "農業用水の既定値は仮の値で、事業の設計基準の値を指定してください):",
     "The limits of the check (the defaults of water supply are those of the ordinance\n"
     "on the technical standards of waterworks (distribution); those of agricultural\n"
     "projects are provisional: give the values of the project's design standard):"},
    {FireMinPressure, "--fire-min-pressure", "", M::Run, G::Results, V::Limit, "MPa", "MPA",
     "最小動水圧、消火栓を使うケース (火災時、これを超える)\n"
     "水道 0 MPa (正圧)",
     "least dynamic pressure of a case with hydrants (fire; above it)\n"
     "water supply 0 MPa (positive pressure)",
     "--fire-min-pressure には値を指定してください", "", ""},
    {MaxPressure, "--max-pressure", "", M::Run, G::Results, V::Limit, "MPa", "MPA",
     "最大静水圧 (以下) 0.74 MPa (75.459 m)",
     "greatest static pressure (at most) 0.74 MPa (75.459 m)",
     "--max-pressure には値を指定してください", "", ""},
    {MinVelocity, "--min-velocity", "", M::Run, G::Results, V::Limit, "m/s", "M/S",
     "最小流速 (0.3)", "least velocity (0.3)", "--min-velocity には値を指定してください", "", ""},
    {MaxVelocity, "--max-velocity", "", M::Run, G::Results, V::Limit, "m/s", "M/S",
     "最大流速 (水道 3.0、農業用水 2.0)\n"
     "流速の範囲は水道施設設計指針の目安: 外れると「注意」",
     "greatest velocity (water supply 3.0, agricultural 2.0)\n"
     "the velocity range is the design guideline's guide: outside it a pipe is marked\n"
     "\"注意\" (caution)",
     "--max-velocity には値を指定してください", "", ""},
    {VelocityCriterion, "--velocity-criterion", "", M::Run, G::Results, V::None, "", "",
     "流速の範囲も基準とし、外れると「不可」にします",
     "make the velocity range a criterion too: outside it a pipe fails (\"不可\")", "", "", ""},
    {Drawing, "--drawing", "", M::Run, G::Results, V::Drawing, "ファイル.pdf|.svg|.dxf",
     "FILE.pdf|.svg|.dxf",
     "ケースごとの管網図と動水勾配線図を描きます\n"
     "(最も不利な節点までの経路と開いた管網。.dxf は管網図だけを CAD 用に m 単位で)\n"
     "節点の位置はデータファイル名に .xy を付けたファイル\n"
     "(CSV: 節点名,x,y、m) から読み、なければ自動で配置して書きます",
     "draw the network of every case and the hydraulic grade lines to its least\n"
     "favourable node and along its open routes (.dxf: the networks only, for CAD, in m)\n"
     "the nodes stand where the file named as the data file with .xy added says\n"
     "(CSV: node,x,y in m); without it they are laid out automatically and it is written",
     "--drawing には値を指定してください", "", ""},
    {DrawingColour, "--drawing-colour", "", M::Run, G::Results, V::Colouring,
     "check|head,velocity|gradient", "check|head,velocity|gradient",
     "(--drawing) 管網図の節点と管路の色: check は水圧照査の合否 (既定)、\n"
     "head は節点を有効水頭、velocity は管路を流速、gradient は管路を動水勾配の\n"
     "階級で塗り分けます (ケースごと、凡例に範囲。head,velocity のように併用可)",
     "(--drawing) the colours of the network's nodes and pipes: check, the verdicts\n"
     "of the pressure check (the default); head, the nodes by classes of effective\n"
     "head; velocity or gradient, the pipes by classes of velocity or hydraulic\n"
     "gradient (per case, the ranges in the legend; head,velocity combines them)",
     "--drawing-colour には値を指定してください", "", "", Drawing},
    {Profile, "--profile", "", M::Run, G::Results, V::NodePath, "節点,節点,...", "NODE,NODE,...",
     "(--drawing) その経路の動水勾配線図もケースごとに描きます\n"
     "(節点の間は管路に沿った最短の経路、何度でも指定できます)",
     "(--drawing) also draw the hydraulic grade line along this path in every case\n"
     "(the shortest way along the pipes between the nodes; may be given again)",
     "--profile には値を指定してください", "", "", Drawing},

    // The window.
    {Help, "--help", "-h", M::Window, G::Window, V::None, "", "", "この説明を表示します",
     "show this help", "", "", ""},
    {Version, "--version", "", M::Window, G::Window, V::None, "", "", "版を表示します",
     "show the version", "", "", ""},
};

// Each entry gives a command, the word for its -o output in Japanese and English (empty for
// --check, which takes no -o), and the optional flags shown in its synopsis. The order of the
// entries is the order of the help and the manual.
const std::vector<CommandSpec>& commands() {
    static const std::vector<CommandSpec> table = {
        {Check, "", "", {}},
        {ImportInp,
         "データファイル",
         "DATAFILE",
         {Agricultural, Force, Verbose, Sizes, ProvisionalDiameter, Gradient}},
        {ExportInp, "管網.inp", "NETWORK.inp", {Sized, Force}},
        {DataToXlsx, "ブック.xlsx", "BOOK.xlsx", {Force}},
        {DataFromXlsx, "データファイル", "DATAFILE", {Force}},
        {DataToCsv, "フォルダ", "FOLDER", {Force}},
        {DataFromCsv, "データファイル", "DATAFILE", {Force}},
    };
    return table;
}

// The texts around the table.
struct Prose {
    // A pair of texts in the two languages. pick chooses by language, and any language but
    // Japanese gets English.
    std::string_view ja, en;
    std::string_view pick(Language l) const { return l == Language::Japanese ? ja : en; }
};

// Each line becomes a separate synopsis line. help_text prefixes the first and indents the rest to
// match.
const Prose kRunSynopsis = {
    "pna [--yes] [--report 報告書ファイル] [--printer-pdf PDFファイル] [結果の出力]\n"
    "    [--] [データファイル]\n"
    "pna --design データファイル -o 設計データファイル [--design-time 秒] [--existing ...]\n"
    "    [水圧照査の基準] [その他の実行のオプション]\n"
    "pna --check データファイル | --import-inp ... | --export-inp ...\n"
    "pna --data-to-xlsx ... | --data-from-xlsx ... | --data-to-csv ... | --data-from-csv ...",
    "pna [--yes] [--report REPORT] [--printer-pdf PDF] [RESULTS OPTIONS]\n"
    "    [--] [DATAFILE]\n"
    "pna --design DATAFILE -o DESIGNED [--design-time SECONDS] [--existing ...]\n"
    "    [LIMITS OF THE CHECK] [OTHER RUN OPTIONS]\n"
    "pna --check DATAFILE | --import-inp ... | --export-inp ...\n"
    "pna --data-to-xlsx ... | --data-from-xlsx ... | --data-to-csv ... | --data-from-csv ..."};

const Prose kRunDescription = {
    "データファイルの水理計算を行い、経過を標準出力に表示します。\n"
    "データファイルを省略すると作業フォルダの PNA.DAT を読みます。\n"
    "報告書は作業フォルダの \"出力結果.txt\" に書かれます (制御レコード1の結果 = 1)。\n"
    "--report で別のファイルに書けます (複数の事業の報告書を一つのフォルダに置くとき)。\n"
    "結果が 1 以外のときは既定のプリンタに印刷します。プリンタがなければ\n"
    "作業フォルダの \"出力結果.pdf\" に書きます。",
    "Calculates the pipe network of the data file and shows the progress on the standard\n"
    "output. Without a data file, PNA.DAT of the working folder is read.\n"
    "The report is written to \"出力結果.txt\" in the working folder (when the control\n"
    "record's output is 1); --report names another file (for the reports of several\n"
    "projects in one folder). Any other output prints the report on the default printer,\n"
    "or, without a printer, writes it to \"出力結果.pdf\" in the working folder."};

const Prose kWorkbookNote = {
    "データファイルの代わりにワークブック (.xlsx) を指定すると、そのまま計算し、\n"
    "--check もワークブックを調べます (場所はシート・行・列で示します)。",
    "A workbook (.xlsx) made by --data-to-xlsx can stand in for the data file: it is\n"
    "calculated as it is, and --check checks it (places are named by sheet, row and column)."};

const Prose kAnswers = {
    "問い合わせには y / yes / はい / 空行 (はい)、n / no / いいえ (いいえ) で答えます。\n"
    "入力の終わりは「いいえ」です。",
    "The questions are answered with y / yes / はい / an empty line (yes) or\n"
    "n / no / いいえ (no). The end of the input answers no."};

const Prose kExitStatus = {
    "0 正常終了、1 エラー終了、2 「いいえ」で中止、3 警告のまま終了 (--strict)、\n"
    "64 使い方の誤り、\n"
    "128 + シグナル番号 中断 (130 Ctrl+C、143 SIGTERM、129 SIGHUP)",
    "0 normal end, 1 error, 2 stopped by いいえ (no), 3 normal end after warnings\n"
    "(--strict), 64 wrong usage,\n"
    "128 + the signal's number when interrupted (130 Ctrl+C, 143 SIGTERM, 129 SIGHUP)"};

const Prose kToolNotes = {
    "-o の出力ファイルがすでにあるときは --force を付けると置き換えます。\n"
    "--verbose は同じ種類の警告を一つずつ示します。--sizes などは口径が仮の値 (1 mm 以下)\n"
    "の管路を計算で決めるときの口径表 (mm)、仮口径 (mm) と仮動水勾配 (‰) です。\n"
    "--sized は計算をして、計算が使った (決めた) 口径を書き出します。",
    ""};

const Prose kGuiSynopsis = {"pna-gui [データファイル]", "pna-gui [DATAFILE]"};

const Prose kGuiDescription = {
    "計算のウィンドウを開きます。データファイル (ファイルマネージャの「開く」が渡すもの)\n"
    "を指定するとそれを、しなければ作業フォルダの PNA.DAT を開きます。計算はメニューから\n"
    "始め、計算が終わるとプログラムも終わります。報告書と実行状況.txt はデータファイルと\n"
    "同じフォルダに書かれます。",
    "Opens the window of the calculation with the data file (as a file manager's \"open\n"
    "with\" gives it), or PNA.DAT of the working folder. The run starts from the menu and\n"
    "ends the program. The report and 実行状況.txt (the progress record) are written\n"
    "beside the data file."};

const Prose kGuiExitStatus = {"0 正常終了、1 エラー終了、2 「いいえ」で中止",
                              "0 normal end, 1 error, 2 stopped by いいえ (no)"};

std::string_view help_of(const OptionSpec& o, Language l) {
    return l == Language::Japanese ? o.help_ja : o.help_en;
}

std::string_view value_of(const OptionSpec& o, Language l) {
    return l == Language::Japanese ? o.value_ja : o.value_en;
}

// An empty text gives no lines, and a trailing newline gives a final empty line: "a\n" gives "a"
// and "".
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    if (text.empty()) return lines;
    size_t at = 0;
    while (true) {
        const size_t nl = text.find('\n', at);
        lines.push_back(text.substr(at, nl == std::string_view::npos ? nl : nl - at));
        if (nl == std::string_view::npos) return lines;
        at = nl + 1;
    }
}

// Every line gets the indent and a newline, so a text without a final newline still ends with one,
// and an empty text gives an empty string.
std::string indented(std::string_view text, std::string_view indent) {
    std::string out;
    for (std::string_view line : lines_of(text)) {
        out += indent;
        out += line;
        out += '\n';
    }
    return out;
}

// Matches either the long or the short name, but only within the given mode. The empty-name test
// keeps an option without a short name from matching an empty string.
const OptionSpec* find_option(Mode mode, std::string_view name) {
    for (const OptionSpec& o : kOptions)
        if (o.mode == mode && (o.name == name || (!o.short_name.empty() && o.short_name == name)))
            return &o;
    return nullptr;
}

// Only long names of the Command group count, so the value of another option that happens to spell
// a command also counts here.
bool is_command_of(Mode mode, const char* arg) {
    for (const OptionSpec& o : kOptions)
        if (o.mode == mode && o.group == G::Command && o.name == arg) return true;
    return false;
}

// "--name VALUE" with the words of a language.
std::string with_value(const OptionSpec& o, Language l) {
    // For example, --design gives "--design データファイル" in Japanese and "--design DATAFILE" in
    // English, and a flag gives its name alone.
    std::string s(o.name);
    if (o.value != V::None) (s += ' ') += value_of(o, l);
    return s;
}

// The synopsis of a command: "--import-inp 管網.inp -o データファイル [--agricultural] ...",
// wrapped at `width` with the lines after the first aligned after the command.
std::string command_synopsis(const CommandSpec& c, Language l, size_t indent) {
    // Books commands are not Tools entries, so option() falls back to their own entry. Their
    // listed --force finds the Tools entry, which has the same name.
    const OptionSpec& cmd = option(c.command, M::Tools);
    std::vector<std::string> words;
    words.push_back(with_value(cmd, l));
    if (!c.output_ja.empty())
        words.push_back("-o " + std::string(l == Language::Japanese ? c.output_ja : c.output_en));
    for (Opt id : c.options) words.push_back("[" + with_value(option(id, M::Tools), l) + "]");
    // Wrapped lines start one column past the command name. With indent 2 and --import-inp, 12
    // wide, they start at column 15.
    const size_t continuation = indent + display_width(cmd.name) + 1;
    std::string out = words[0];
    size_t column = indent + display_width(words[0]);
    for (size_t i = 1; i < words.size(); ++i) {
        const size_t w = display_width(words[i]);
        // The first word is never wrapped. Each later word moves to a new line when a space plus
        // the word would pass kSynopsisWidth, so a single word wider than that stays on its own
        // line.
        if (column + 1 + w > kSynopsisWidth) {
            out += '\n' + std::string(continuation, ' ') + words[i];
            column = continuation + w;
        } else {
            out += ' ' + words[i];
            column += 1 + w;
        }
    }
    return out;
}

// "  --report 報告書ファイル    報告書を…" with the help lines after the first
// aligned under it.
std::string help_entry(const OptionSpec& o) {
    // The heading, when the entry has one, comes before the entry's first line as a two-space
    // indented block.
    std::string out;
    if (!o.heading_ja.empty()) out += indented(o.heading_ja, "  ");
    const std::string left = "  " + with_value(o, Language::Japanese);
    const size_t width = display_width(left);
    // Help starts at kHelpColumn. For example, "  --yes" is 7 wide and gets 22 spaces. A left part
    // 28 or more wide gets just two spaces, so its first help line starts further right than the
    // others.
    const size_t pad = width + 2 > kHelpColumn ? 2 : kHelpColumn - width;
    const auto lines = lines_of(o.help_ja);
    out += left + std::string(pad, ' ');
    // list passes only entries with Japanese help, so lines has a first line here.
    out += lines.front();
    out += '\n';
    for (size_t i = 1; i < lines.size(); ++i)
        out += std::string(kHelpColumn, ' ') + std::string(lines[i]) + '\n';
    return out;
}

// Lists the entries of one group and mode in table order, leaving out those without Japanese help.
std::string list(Group group, Mode mode) {
    std::string out;
    for (const OptionSpec& o : kOptions)
        if (o.group == group && o.mode == mode && !o.help_ja.empty()) out += help_entry(o);
    return out;
}

// Follows the order of commands(), not the order of ids. The indent 12 passed to command_synopsis
// matches the width of the usage prefix plus "pna ", so wrapped lines line up under the first.
std::string usage_of(std::initializer_list<Opt> ids) {
    std::string out = "使い方: ";
    bool first = true;
    for (const CommandSpec& c : commands()) {
        if (std::find(ids.begin(), ids.end(), c.command) == ids.end()) continue;
        if (!first) out += "        ";
        first = false;
        out += "pna " + command_synopsis(c, Language::Japanese, 12) + '\n';
    }
    return out;
}

// A checked value, or the usage mistake it makes.
std::optional<std::string> value_mistake(const OptionSpec& o, const std::string& v) {
    // Only the value kinds listed here are checked. File, DataFile, Folder, Workbook and Inp
    // values pass as any text.
    const std::string name(o.name);
    switch (o.value) {
        case V::Limit:
            if (!parse_limit(v)) return name + " の値 " + v + " は 0 以上の数値ではありません";
            return std::nullopt;
        case V::Number:
            if (!parse_number(v)) return name + " の値 " + v + " は数値ではありません";
            return std::nullopt;
        case V::NumberList:
            if (!parse_number_list(v)) return name + " の値 " + v + " は数値ではありません";
            return std::nullopt;
        case V::Drawing: {
            // The extension is compared in lower case, so PLAN.PDF passes as well as plan.pdf.
            std::string ext = std::filesystem::path(v).extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            if (ext != ".pdf" && ext != ".svg" && ext != ".dxf")
                return "--drawing のファイル " + v + " は .pdf か .svg か .dxf にしてください";
            return std::nullopt;
        }
        case V::PipeList:
            if (!parse_pipe_list(v))
                return name + " の " + v + " は 節点名-節点名,... にしてください";
            return std::nullopt;
        case V::NodePath:
            if (!parse_node_path(v))
                return "--profile の " + v + " は 節点名,節点名,... (2 つ以上) にしてください";
            return std::nullopt;
        case V::Colouring:
            if (!drawing::parse_colouring(v))
                return name + " の " + v +
                       " は check、head、velocity、gradient のどれか (head,velocity "
                       "のように節点と管路を一つずつ併用可) にしてください";
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

// A run: "--name VALUE" or "--name=VALUE", one data file, "--" ends the options.
Parsed parse_run(int argc, const char* const* argv) {
    // Stops at the first mistake and returns what has been gathered so far with the error set.
    // Callers look at error before they use anything else.
    Parsed p;
    p.mode = M::Run;
    bool ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A lone "-" and anything without a leading dash is the data file, and after "--" every
        // argument is. A second data file is an error at once.
        if (ended || a.size() <= 1 || a[0] != '-') {
            p.operands.push_back(a);
            if (p.operands.size() > 1) {
                p.error = "データファイルは一つだけ指定できます";
                return p;
            }
            continue;
        }
        if (a == "--") {
            ended = true;
            continue;
        }
        // Only long options take "=value". "--report=a=b" splits at the first "=" into --report
        // and "a=b", while "-o=x" is looked up whole and is unknown.
        const size_t eq = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
        const OptionSpec* o = find_option(M::Run, a.substr(0, eq));
        // A flag written with a value, such as --yes=1, is told as unknown rather than having its
        // value dropped.
        if (!o || (o->value == V::None && eq != std::string::npos)) {
            p.error = "不明なオプション " + escape_controls(a);
            return p;
        }
        // --help or --version ends parsing at once, so arguments after it, even wrong ones, are
        // never read.
        if (o->id == Help || o->id == Version) {
            p.info = o->id;
            return p;
        }
        std::string value;
        if (o->value != V::None) {
            // Without "=", the next argument is taken whatever it looks like, even one starting
            // with a dash. "--report=" or an option at the end of the line leaves the value empty,
            // and that gets the option's missing-value message.
            if (eq != std::string::npos)
                value = a.substr(eq + 1);
            else if (i + 1 < argc)
                value = argv[++i];
            if (value.empty()) {
                p.error = std::string(o->missing_ja);
                return p;
            }
            if (auto mistake = value_mistake(*o, value)) {
                p.error = *mistake;
                return p;
            }
        }
        p.options.push_back({o, value});
    }
    // The needs rule is checked after every option is read, so --drawing-colour may come before
    // --drawing. Without --drawing it is refused.
    for (const Given& g : p.options)
        if (g.spec->needs && !p.has(*g.spec->needs)) {
            p.error = std::string(g.spec->name) + " は " +
                      std::string(option(*g.spec->needs, M::Run).name) +
                      " と一緒に指定してください";
            return p;
        }
    return p;
}

// The tools: "--name VALUE" only, one command, no operands.
Parsed parse_tools(Mode mode, int argc, const char* const* argv) {
    // There is no "=" form and no data-file operand here: every argument must be an option of the
    // mode or the value of the one before it.
    Parsed p;
    p.mode = mode;
    bool have_command = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const OptionSpec* o = find_option(mode, a);
        if (!o) {
            p.error = "不明な引数 " + escape_controls(a);
            return p;
        }
        // Only a second command is refused. A run with no command at all is left to the caller.
        if (o->group == G::Command) {
            if (have_command) {
                p.error = "コマンドは一つだけ指定できます";
                return p;
            }
            have_command = true;
        }
        std::string value;
        if (o->value != V::None) {
            if (i + 1 >= argc) {
                p.error = std::string(o->missing_ja);
                return p;
            }
            value = argv[++i];
            // The command's own value is not put through value_mistake.
            if (o->group != G::Command)
                if (auto mistake = value_mistake(*o, value)) {
                    p.error = *mistake;
                    return p;
                }
        }
        p.options.push_back({o, value});
    }
    return p;
}

// man(7): a text line that starts with a dot or quote is not a request, a
// backslash is shown as one, and a minus is a minus.
std::string roff(std::string_view text) {
    // For example, ".5" at the start of a line becomes "\&.5", "a-b" becomes "a\-b", and a
    // backslash becomes "\e". The text counts as starting a line at its first character.
    std::string out;
    bool line_start = true;
    for (char c : text) {
        if (line_start && (c == '.' || c == '\'')) out += "\\&";
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
        line_start = c == '\n';
    }
    return out;
}

// Gives a .TP tag line with the name in bold, the short name after a comma, and the value word in
// italics. Each help line is followed by .br, so the table's line breaks survive roff's filling.
std::string roff_option(const OptionSpec& o, Language l) {
    std::string s = ".TP\n\\fB" + roff(o.name) + "\\fR";
    if (!o.short_name.empty()) s += ", \\fB" + roff(o.short_name) + "\\fR";
    if (o.value != V::None) s += " \\fI" + roff(value_of(o, l)) + "\\fR";
    s += '\n';
    for (std::string_view line : lines_of(help_of(o, l))) s += roff(line) + "\n.br\n";
    return s;
}

std::string roff_paragraphs(std::string_view text) {
    return roff(text) + '\n';
}

// The Japanese help decides which entries appear in both languages, so the English and Japanese
// pages list the same options. A heading opens a .PP paragraph before its entry.
std::string roff_list(Group group, Mode mode, Language l) {
    std::string s;
    for (const OptionSpec& o : kOptions) {
        if (o.group != group || o.mode != mode || o.help_ja.empty()) continue;
        const std::string_view heading = l == Language::Japanese ? o.heading_ja : o.heading_en;
        if (!heading.empty()) s += ".PP\n" + roff(heading) + '\n';
        s += roff_option(o, l);
    }
    return s;
}

// Value kinds without completion, such as limits and numbers, give an empty action, so their case
// arm only returns and offers nothing.
std::string_view completion_of(ValueKind v) {
    switch (v) {
        case V::File:
            return "_filedir";
        case V::DataFile:
            return "_filedir '@(DAT|dat|xlsx|XLSX)'";
        case V::Workbook:
            return "_filedir '@(xlsx|XLSX)'";
        case V::Inp:
            return "_filedir '@(inp|INP)'";
        case V::Folder:
            return "_filedir -d";
        case V::Drawing:
            return "_filedir '@(pdf|svg|dxf|PDF|SVG|DXF)'";
        case V::Colouring:
            return "COMPREPLY=($(compgen -W 'check head velocity gradient head,velocity "
                   "head,gradient' -- \"$cur\"))";
        default:
            return "";
    }
}

}  // namespace

// True when the option was given at least once, whatever its value.
bool Parsed::has(Opt id) const {
    return std::any_of(options.begin(), options.end(),
                       [id](const Given& g) { return g.spec->id == id; });
}

// The last occurrence wins, and an option not given yields an empty string. Callers therefore test
// emptiness to find a missing -o.
std::string Parsed::value(Opt id) const {
    std::string v;
    for (const Given& g : options)
        if (g.spec->id == id) v = g.value;
    return v;
}

std::span<const OptionSpec> option_table() {
    return kOptions;
}

// Prefers the entry of the given mode, then the first entry of that id in any mode. Only an id
// missing from the whole table falls back to the first entry, --yes.
const OptionSpec& option(Opt id, Mode mode) {
    for (const OptionSpec& o : kOptions)
        if (o.id == id && o.mode == mode) return o;
    for (const OptionSpec& o : kOptions)
        if (o.id == id) return o;
    return kOptions[0];
}

std::span<const CommandSpec> command_table() {
    return commands();
}

// Reads numbers as the data file reads them, so tool options take the data file's number syntax.
std::optional<double> parse_number(std::string_view text) {
    double v = 0;
    if (!DataFile::parse_number(text, v)) return std::nullopt;
    return v;
}

// from_chars must use the whole text, so " 1", "+1" and "1x" are refused. "inf" and "nan" parse
// but are refused by the finiteness test, and negative values by the last test.
std::optional<double> parse_limit(std::string_view text) {
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v) || v < 0)
        return std::nullopt;
    return v;
}

// Splits at every comma and refuses the whole list if any element fails parse_number. For example,
// "150,200" gives 150 and 200.
std::optional<std::vector<double>> parse_number_list(std::string_view text) {
    std::vector<double> values;
    size_t at = 0;
    while (true) {
        const size_t comma = text.find(',', at);
        const auto v =
            parse_number(text.substr(at, comma == std::string_view::npos ? comma : comma - at));
        if (!v) return std::nullopt;
        values.push_back(*v);
        if (comma == std::string_view::npos) return values;
        at = comma + 1;
    }
}

// An empty name, as in "A,,B" or a trailing comma, refuses the path, and so does a single name.
// "A,B" gives two names. Names are not trimmed here.
std::optional<std::vector<std::string>> parse_node_path(std::string_view text) {
    std::vector<std::string> names;
    size_t at = 0;
    while (true) {
        const size_t comma = text.find(',', at);
        const std::string_view name =
            text.substr(at, comma == std::string_view::npos ? comma : comma - at);
        if (name.empty()) return std::nullopt;
        names.emplace_back(name);
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    if (names.size() < 2) return std::nullopt;
    return names;
}

// Each element is trimmed of spaces and tabs, then needs a dash that is neither first nor last. "
// 1-2 , 3-4" gives "1-2" and "3-4"; "-2", "1-" and an empty element are refused. The element is
// kept as written, without being split at the dash.
std::optional<std::vector<std::string>> parse_pipe_list(std::string_view text) {
    std::vector<std::string> pipes;
    size_t at = 0;
    while (true) {
        const size_t comma = text.find(',', at);
        std::string_view pipe =
            text.substr(at, comma == std::string_view::npos ? comma : comma - at);
        // Blanks around a pipe are no part of it: "1-2, 2-3" as typed in a list.
        while (!pipe.empty() && (pipe.front() == ' ' || pipe.front() == '\t'))
            pipe.remove_prefix(1);
        while (!pipe.empty() && (pipe.back() == ' ' || pipe.back() == '\t')) pipe.remove_suffix(1);
        const size_t dash = pipe.find('-');
        if (dash == std::string_view::npos || dash == 0 || pipe.back() == '-') return std::nullopt;
        pipes.emplace_back(pipe);
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    return pipes;
}

// The window only looks for --help or --version before "--", and every other argument is left
// alone. For the terminal, a Books command anywhere wins over a Tools command, so "--check x
// --data-to-xlsx y" is parsed as Books, where --check is unknown.
Parsed parse_arguments(Program program, int argc, const char* const* argv) {
    if (program == Program::Gui) {
        Parsed p;
        p.mode = M::Window;
        // The window leaves every other argument to Qt and to its file
        // argument; only these two end the program before it opens.
        for (int i = 1; i < argc; ++i) {
            if (!std::strcmp(argv[i], "--")) break;
            const OptionSpec* o = find_option(M::Window, argv[i]);
            if (o) {
                p.info = o->id;
                return p;
            }
        }
        return p;
    }
    for (const Mode mode : {M::Books, M::Tools})
        for (int i = 1; i < argc; ++i)
            if (is_command_of(mode, argv[i])) return parse_tools(mode, argc, argv);
    return parse_run(argc, argv);
}

std::string version_line(Program program) {
    return std::string(program == Program::Cli ? "pna " : "pna-gui ") + version_text() + '\n';
}

// Sections follow in this order: the synopsis, the description, the run options, each command with
// its help, the tool options, the workbook note, the info options, the answers, the exit status
// and the results options.
std::string help_text(Program program) {
    const Language ja = Language::Japanese;
    if (program == Program::Gui) {
        std::string out = "使い方: " + std::string(kGuiSynopsis.ja) + "\n\n";
        out += indented(kGuiDescription.ja, "  ") + '\n';
        out += list(G::Window, M::Window);
        out += "\n終了状態: " + std::string(kGuiExitStatus.ja) + '\n';
        return out;
    }
    std::string out;
    const auto synopsis = lines_of(kRunSynopsis.pick(ja));
    for (size_t i = 0; i < synopsis.size(); ++i)
        out += (i == 0 ? "使い方: " : "        ") + std::string(synopsis[i]) + '\n';
    out += '\n' + indented(kRunDescription.pick(ja), "  ") + '\n';
    out += list(G::Run, M::Run);
    // Each command's synopsis is indented by 2, and its Japanese help is placed under it by
    // kCommandIndent.
    for (const CommandSpec& c : commands()) {
        const OptionSpec& o = option(c.command, M::Tools);
        out += "  " + command_synopsis(c, ja, 2) + '\n';
        out += indented(o.help_ja, kCommandIndent);
    }
    out += list(G::Tool, M::Tools);
    out += indented(kWorkbookNote.pick(ja), "  ");
    out += list(G::Info, M::Run);
    out += '\n' + indented(kAnswers.pick(ja), "  ");
    const auto status = lines_of(kExitStatus.pick(ja));
    out += '\n';
    for (size_t i = 0; i < status.size(); ++i)
        out += (i == 0 ? "終了状態: " : "          ") + std::string(status[i]) + '\n';
    out += "\n結果の出力:\n" + list(G::Results, M::Run);
    return out;
}

// The notes are in Japanese only, and their English text is empty.
std::string tools_usage() {
    return usage_of({Check, ImportInp, ExportInp}) + indented(kToolNotes.ja, "  ");
}

std::string books_usage() {
    return usage_of({DataToXlsx, DataFromXlsx, DataToCsv, DataFromCsv});
}

// The date field of .TH is left empty, and the version comes from version_text.
std::string manual_page(Program program, Language l) {
    const bool ja = l == Language::Japanese;
    const std::string title = program == Program::Cli ? "PNA" : "PNA\\-GUI";
    const std::string name = program == Program::Cli ? "pna" : "pna\\-gui";
    std::string s = ".\\\" Made from the programs' option table (src/app/common/options.cpp).\n";
    s += ".TH " + title + " 1 \"\" \"pna " + roff(version_text()) + "\" \"" +
         (ja ? "ユーザーコマンド" : "User Commands") + "\"\n";
    s += std::string(".SH ") + (ja ? "名前" : "NAME") + '\n';
    s += name + " \\- " +
         (program == Program::Cli
              ? (ja ? "管路網の水理計算 (端末)" : "pipe network hydraulic calculation (terminal)")
              : (ja ? "管路網の水理計算 (ウィンドウ)"
                    : "pipe network hydraulic calculation (window)")) +
         '\n';
    s += std::string(".SH ") + (ja ? "書式" : "SYNOPSIS") + "\n.nf\n";
    s += roff((program == Program::Cli ? kRunSynopsis : kGuiSynopsis).pick(l)) + "\n.fi\n";
    s += std::string(".SH ") + (ja ? "説明" : "DESCRIPTION") + '\n';
    if (program == Program::Gui) {
        s += roff_paragraphs(kGuiDescription.pick(l));
        s += std::string(".SH ") + (ja ? "オプション" : "OPTIONS") + '\n';
        s += roff_list(G::Window, M::Window, l);
        s += std::string(".SH ") + (ja ? "終了状態" : "EXIT STATUS") + '\n';
        s += roff_paragraphs(kGuiExitStatus.pick(l));
        s += std::string(".SH ") + (ja ? "関連項目" : "SEE ALSO") + "\n\\fBpna\\fR(1)\n";
        return s;
    }
    s += roff_paragraphs(kRunDescription.pick(l));
    s += ".PP\n" + roff_paragraphs(kWorkbookNote.pick(l));
    s += ".PP\n" + roff_paragraphs(kAnswers.pick(l));
    s += std::string(".SH ") + (ja ? "オプション" : "OPTIONS") + '\n';
    s += roff_list(G::Run, M::Run, l) + roff_list(G::Info, M::Run, l);
    s += std::string(".SH ") + (ja ? "データファイルの道具" : "DATA FILE TOOLS") + '\n';
    for (const CommandSpec& c : commands()) {
        const OptionSpec& o = option(c.command, M::Tools);
        // The tag of .TP is one line: the wrapped synopsis is joined again.
        std::string synopsis = command_synopsis(c, l, 0);
        // A .TP tag must be one line, so each newline plus the continuation spaces after it
        // becomes a single space.
        for (size_t nl; (nl = synopsis.find('\n')) != std::string::npos;)
            synopsis.replace(nl, synopsis.find_first_not_of(' ', nl + 1) - nl, " ");
        // The command name is cut off the joined synopsis and printed in bold on its own, followed
        // by the roff-escaped rest, which starts with a space.
        s += ".TP\n\\fB" + roff(o.name) + "\\fR" + roff(synopsis.substr(o.name.size())) + '\n';
        for (std::string_view line : lines_of(help_of(o, l))) s += roff(line) + "\n.br\n";
    }
    s += ".PP\n";
    s += roff_list(G::Tool, M::Tools, l);
    s += std::string(".SH ") + (ja ? "結果の出力" : "RESULTS") + '\n';
    s += roff_list(G::Results, M::Run, l);
    s += std::string(".SH ") + (ja ? "終了状態" : "EXIT STATUS") + '\n';
    s += roff_paragraphs(kExitStatus.pick(l));
    s += std::string(".SH ") + (ja ? "関連項目" : "SEE ALSO") + "\n\\fBpna\\-gui\\fR(1)\n";
    return s;
}

std::string bash_completion() {
    std::string s =
        "# bash completion for pna and pna-gui, made from the programs' option table.\n"
        "_pna()\n{\n"
        "    local cur prev words cword\n"
        "    _init_completion || return\n"
        "    case $prev in\n";
    // One case arm per value kind, naming each option of that kind outside the window once. -o
    // appears in three modes but is listed once. Kinds missing here, such as pipe lists and node
    // paths, get no arm.
    for (const ValueKind kind : {V::File, V::DataFile, V::Workbook, V::Inp, V::Folder, V::Drawing,
                                 V::Colouring, V::Limit, V::Number, V::NumberList}) {
        std::vector<std::string> names;
        for (const OptionSpec& o : kOptions)
            if (o.value == kind && o.mode != M::Window &&
                std::find(names.begin(), names.end(), o.name) == names.end())
                names.emplace_back(o.name);
        if (names.empty()) continue;
        s += "        ";
        for (size_t i = 0; i < names.size(); ++i) s += (i ? "|" : "") + names[i];
        const std::string_view action = completion_of(kind);
        s += ")\n            " +
             (action.empty() ? std::string() : std::string(action) + "\n            ") +
             "return\n            ;;\n";
    }
    s += "    esac\n"
         "    if [[ $cur == -* ]]; then\n"
         "        COMPREPLY=($(compgen -W '";
    // Every long and short name outside the window, each once, is offered when the word being
    // completed starts with a dash.
    std::vector<std::string> all;
    for (const OptionSpec& o : kOptions)
        for (std::string_view n : {o.name, o.short_name})
            if (!n.empty() && o.mode != M::Window &&
                std::find(all.begin(), all.end(), n) == all.end())
                all.emplace_back(n);
    for (size_t i = 0; i < all.size(); ++i) s += (i ? " " : "") + all[i];
    s += "' -- \"$cur\"))\n"
         "        return\n"
         "    fi\n"
         "    _filedir '@(DAT|dat|xlsx|XLSX)'\n"
         "} &&\n"
         "    complete -F _pna pna\n\n"
         "_pna_gui()\n{\n"
         "    local cur prev words cword\n"
         "    _init_completion || return\n"
         "    if [[ $cur == -* ]]; then\n"
         "        COMPREPLY=($(compgen -W '";
    // The window's words come only from its own Window entries, --help and --version.
    std::string gui;
    for (const OptionSpec& o : kOptions)
        if (o.mode == M::Window) gui += (gui.empty() ? "" : " ") + std::string(o.name);
    s += gui +
         "' -- \"$cur\"))\n"
         "        return\n"
         "    fi\n"
         "    _filedir '@(DAT|dat|xlsx|XLSX)'\n"
         "} &&\n"
         "    complete -F _pna_gui pna-gui\n";
    return s;
}

}  // namespace pna::app
