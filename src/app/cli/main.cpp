// pna: runs one calculation on a data file in a terminal.
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/cli/cli_console.h"
#include "engine/driver.h"
#include "io/file_checks.h"
#include "io/module_loader.h"
#include "io/qt/printer_module.h"
#include "prep/check/checker.h"
#include "prep/prep_main.h"
#include "prep/workbook/workbook.h"
#include "prep/workbook/workbook_tools.h"
#include "results/results_outputs.h"

namespace {

#ifndef PNA_VERSION
#define PNA_VERSION "1.0.0"
#endif

const char* kHelpHint = "pna --help で使い方を表示します";

// The exit status of a run that ended normally after warnings, with --strict.
constexpr int kWarnedStatus = 3;

const char* kUsage =
    "使い方: pna [--yes] [--report 報告書ファイル] [--printer-pdf PDFファイル] [結果の出力]\n"
    "            [--] [データファイル]\n"
    "        pna --check データファイル | --import-inp ... | --export-inp ...\n"
    "        pna --data-to-xlsx ... | --data-from-xlsx ... | --data-to-csv ... | --data-from-csv "
    "...\n"
    "\n"
    "  データファイルの水理計算を行い、経過を標準出力に表示します。\n"
    "  データファイルを省略すると作業フォルダの PNA.DAT を読みます。\n"
    "  報告書は作業フォルダの \"出力結果.txt\" に書かれます (制御レコード1の結果 = 1)。\n"
    "  --report で別のファイルに書けます (複数の事業の報告書を一つのフォルダに置くとき)。\n"
    "  結果が 1 以外のときは既定のプリンタに印刷します。プリンタがなければ\n"
    "  作業フォルダの \"出力結果.pdf\" に書きます。\n"
    "\n"
    "  --yes                      すべての問い合わせに「はい」と答えます\n"
    "  --strict                   警告のまま続けた計算は終了状態 3 で終わります\n"
    "                             (報告書の終わりの警告の欄に、値を読み替えた箇所が載ります)\n"
    "  --report 報告書ファイル    報告書を \"出力結果.txt\" ではなくこのファイルに書きます\n"
    "  --printer-pdf PDFファイル  印刷する報告書をプリンタではなくこの PDF ファイルに書きます\n"
    "  --check データファイル\n"
    "           計算せずにデータファイルを調べ、問題を行番号付きで示します (問題なし 0、あり 1)\n"
    "  --import-inp 管網.inp -o データファイル [--agricultural] [--force]\n"
    "           INP の管網から水道 (--agricultural では農水) のデータファイルを作ります\n"
    "  --export-inp データファイル -o 管網.inp [--force]\n"
    "           データファイルのケース 1 を INP の管網として書き出します\n"
    "           -o のファイルがすでにあるときは --force で置き換えます\n"
    "  --data-to-xlsx データファイル -o ブック.xlsx [--force]\n"
    "           データファイルをワークブック (シートごとの表) に書き出します\n"
    "  --data-from-xlsx ブック.xlsx -o データファイル [--force]\n"
    "           ワークブックからデータファイルを作ります (既存のファイルは --force で置き換え)\n"
    "  --data-to-csv データファイル -o フォルダ / --data-from-csv フォルダ -o データファイル\n"
    "           同じことをシートごとの CSV ファイル (UTF-8) で行います\n"
    "  データファイルの代わりにワークブック (.xlsx) を指定すると、そのまま計算し、\n"
    "  --check もワークブックを調べます (場所はシート・行・列で示します)。\n"
    "  --help                     この説明を表示します\n"
    "  --version                  版を表示します\n"
    "  --                         これより後はオプションではなくデータファイルです\n"
    "\n"
    "  問い合わせには y / yes / はい / 空行 (はい)、n / no / いいえ (いいえ) で答えます。\n"
    "  入力の終わりは「いいえ」です。\n"
    "\n"
    "終了状態: 0 正常終了、1 エラー終了、2 「いいえ」で中止、3 警告のまま終了 (--strict)、\n"
    "          64 使い方の誤り、\n"
    "          128 + シグナル番号 中断 (130 Ctrl+C、143 SIGTERM、129 SIGHUP)\n";

// The footer of a printed page: the project and the case being printed.
std::string page_footer(const pna::Tables& d) {
    std::string footer = "事業名: " + d.control.project_name;
    if (d.case_no >= 1 && d.case_no <= d.control.case_count)
        footer += "　　ケース名: " + d.control.case_name(d.case_no);
    return footer;
}

}  // namespace

int main(int argc, char** argv) {
    // Progress output going away (a pager closed, `| head`) must not kill the
    // calculation: writes to a closed pipe fail with EPIPE instead, and the
    // report is still finished.
    std::signal(SIGPIPE, SIG_IGN);
    if (pna::prep::is_prep_command(argc, argv)) return pna::prep::prep_main(argc, argv);
    bool yes = false;
    bool strict = false;
    std::string path;
    std::filesystem::path printer_pdf;
    std::filesystem::path report_path;
    bool have_path = false;
    bool options_ended = false;
    pna::ResultsRequest results;
    // A usage mistake is told in one line, with where the help is.
    auto usage_error = [](const std::string& what) {
        std::cerr << "pna: " << what << '\n' << kHelpHint << '\n';
        return 64;
    };
    // The value of "--name VALUE" or "--name=VALUE"; false when it is missing or empty.
    auto option_value = [&](const std::string& a, const char* name, int& i, std::string& value) {
        const std::string with_eq = std::string(name) + "=";
        if (a == name) {
            if (i + 1 >= argc) return false;
            value = argv[++i];
        } else {
            value = a.substr(with_eq.size());
        }
        return !value.empty();
    };
    auto is_option = [](const std::string& a, const char* name) {
        return a == name || a.rfind(std::string(name) + "=", 0) == 0;
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (!options_ended && a.size() > 1 && a[0] == '-') {
            std::string error;
            if (a == "--") {
                options_ended = true;
                continue;
            }
            if (const int taken = pna::parse_results_option(argc, argv, i, results, error)) {
                if (taken > 0) continue;
                return usage_error(error);
            }
            if (a == "--help" || a == "-h") {
                std::cout << kUsage << "\n結果の出力:\n" << pna::kResultsUsage;
                return 0;
            }
            if (a == "--version") {
                std::cout << "pna " << PNA_VERSION << '\n';
                return 0;
            }
            std::string value;
            if (a == "--yes" || a == "-y") {
                yes = true;
            } else if (a == "--strict") {
                strict = true;
            } else if (is_option(a, "--printer-pdf")) {
                if (!option_value(a, "--printer-pdf", i, value))
                    return usage_error("--printer-pdf には PDF ファイルを指定してください");
                printer_pdf = value;
            } else if (is_option(a, "--report")) {
                if (!option_value(a, "--report", i, value))
                    return usage_error("--report には報告書ファイルを指定してください");
                report_path = value;
            } else {
                return usage_error("不明なオプション " + pna::escape_controls(a));
            }
        } else if (!have_path) {
            path = a;
            have_path = true;
        } else {
            return usage_error("データファイルは一つだけ指定できます");
        }
    }
    pna::CliConsole console(yes, std::cin, std::cout, std::cerr, isatty(STDOUT_FILENO) == 1);
    console.echo_answers(isatty(STDIN_FILENO) != 1);
    pna::Run run(console);
    if (have_path) run.tables.data_path = path;
    run.out.set_report_path(report_path);
    // Nothing is written until every output is known to land on no input and
    // on no other output.
    if (const auto refused = pna::refuse_run_files({.data = run.tables.data_path,
                                                    .report = run.out.report_file(),
                                                    .printer_pdf = printer_pdf,
                                                    .progress_record = {}},
                                                   results, pna::prep::sheet_names()))
        return usage_error(*refused);
    if (have_path && pna::prep::is_workbook_path(path)) pna::prep::use_workbook(run, path);
    // The file check's findings are told before the calculation, as warnings.
    run.review_entries = pna::prep::review_data_file;
    run.explain_read_error = pna::prep::explain_read_error;
    // The printer support (and with it Qt) is loaded only when a printed
    // report starts.
    run.out.set_printer_factory([&run, printer_pdf]() -> std::unique_ptr<pna::ReportSink> {
        auto open = reinterpret_cast<pna::qtprint::OpenPrintedReport>(pna::module_function(
            pna::qtprint::kPrinterModuleFile, pna::qtprint::kOpenPrinterSymbol, "印刷"));
        pna::qtprint::PrintOptions options;
        options.footer = [&run] { return page_footer(run.tables); };
        return std::unique_ptr<pna::ReportSink>(open(&run.out, printer_pdf.c_str(), &options));
    });
    pna::attach_results_outputs(run, results);
    pna::RunEnd end = pna::execute_run(run);
    const std::string where = run.out.report_where();
    if (!printer_pdf.empty() && run.out.output_dest() == 1 && !where.empty())
        std::cerr << "pna: 制御レコード1の結果が 1 のため報告書はファイルに書かれました。"
                     "--printer-pdf の "
                  << printer_pdf.string() << " には何も印刷していません\n";
    const std::string partial =
        where.empty() ? std::string("報告書は書かれていません") : "途中までの報告書: " + where;
    if (end.reason == pna::RunEnd::Reason::Declined) {
        std::cout << "「いいえ」で計算を中止しました。" << partial << '\n';
    } else if (end.reason == pna::RunEnd::Reason::Interrupted) {
        std::cout << end.diagnostic << "。" << partial << '\n';
    } else if (!where.empty()) {
        std::cout << "報告書: " << where << '\n';
    }
    switch (end.reason) {
        case pna::RunEnd::Reason::Normal:
            // A run that went on after warnings is not a clean one to the
            // strict: its report carries them, its status says so.
            return strict && !run.out.warnings().empty() ? kWarnedStatus : 0;
        case pna::RunEnd::Reason::Declined:
            return 2;
        case pna::RunEnd::Reason::Error:
            return 1;
        case pna::RunEnd::Reason::Interrupted:
            return pna::interrupted_status(end.signal);
    }
    return 1;
}
