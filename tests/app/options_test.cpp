// The option table: the data-file tools' usage mistakes with their own
// synopsis, and the help, the manual pages and the completion saying the same.
#include "app/common/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/runner.h"

namespace pna {
namespace {

// Each case runs the real program in an empty temporary folder, so none of the named files exist:
// the usage mistake is found before any file is read.
TEST(ToolOptions, AUsageMistakeNamesItAndShowsTheToolsSynopsis) {
    struct Case {
        std::vector<std::string> args;
        std::string first_line;
        // Compared as a prefix; a trailing newline, as in the first and fifth cases, also pins
        // where the synopsis's first line ends.
        std::string usage;  // the start of the synopsis that follows
    };
    const std::vector<Case> cases = {
        {{"--check", "a.dat", "-o", "b"},
         "pna: --check は -o と --agricultural をとりません",
         "使い方: pna --check データファイル\n"},
        {{"--import-inp", "a.inp", "-o", "b.dat", "--sizes", "50,x"},
         "pna: --sizes の値 50,x は数値ではありません",
         "使い方: pna --check"},
        {{"--export-inp", "a.dat", "-o", "b.inp", "--verbose"},
         "pna: --verbose、--sizes、--provisional-diameter、--gradient は --import-inp "
         "だけのものです",
         "使い方: pna --check"},
        {{"--check", "a.dat", "--check", "b.dat"},
         "pna: コマンドは一つだけ指定できます",
         "使い方: pna --check"},
        {{"--data-to-xlsx", "a.dat"},
         "pna: --data-to-xlsx には -o 出力が必要です",
         "使い方: pna --data-to-xlsx データファイル -o ブック.xlsx [--force]\n"},
        {{"--data-to-xlsx", "a.dat", "-o", "b.xlsx", "--verbose"},
         "pna: 不明な引数 --verbose",
         "使い方: pna --data-to-xlsx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_line);
        test::TempDir dir;
        const test::CliOutcome r = test::run_cli_in(dir.path(), c.args);
        // Status 64 is the usage-mistake status, and nothing may reach standard output.
        EXPECT_EQ(r.status, 64) << r.how;
        EXPECT_EQ(r.out, "");
        // The message is the first line of standard error; with no newline the whole of it is
        // compared.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
        // The synopsis starts after the first blank line and is compared only over the expected
        // text's length.
        EXPECT_EQ(r.err.substr(r.err.find("\n\n") + 2, c.usage.size()), c.usage);
    }
}

// The synopsis is wrapped with its continuation under the command's words.
TEST(ToolOptions, TheLongSynopsisWrapsUnderItsCommand) {
    const std::string usage = app::tools_usage();
    // The continuation is indented 25 columns (8 for the margin, 4 for "pna " and 13 for
    // "--import-inp "), which puts it under the input file.
    EXPECT_NE(usage.find("        pna --import-inp 管網.inp -o データファイル [--agricultural] "
                         "[--force] [--verbose]\n"
                         "                         [--sizes 口径,口径,...]"),
              std::string::npos)
        << usage;
}

// Every option a user can give is in --help, in both manual pages and in the
// completion, with the same first line of help in Japanese.
TEST(ManualPages, SayWhatTheHelpSays) {
    const std::string help = app::help_text(app::Program::Cli);
    const std::string gui_help = app::help_text(app::Program::Gui);
    const std::string man_ja = app::manual_page(app::Program::Cli, app::Language::Japanese);
    const std::string man_en = app::manual_page(app::Program::Cli, app::Language::English);
    const std::string gui_man = app::manual_page(app::Program::Gui, app::Language::Japanese);
    const std::string completion = app::bash_completion();
    // Man pages write each hyphen as \-, so names and help lines are escaped the same way before
    // searching; --force becomes \-\-force.
    auto roff = [](std::string_view text) {
        std::string out;
        for (char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
        return out;
    };
    for (const app::OptionSpec& o : app::option_table()) {
        if (o.help_ja.empty()) continue;
        SCOPED_TRACE(std::string(o.name));
        // Only the first line of each help text has to appear in the other documents.
        const std::string first_ja(o.help_ja.substr(0, o.help_ja.find('\n')));
        const std::string first_en(o.help_en.substr(0, o.help_en.find('\n')));
        // Window-mode options are looked for in the GUI help and the GUI page, and are not
        // required in the English page or the completion.
        const bool window = o.mode == app::Mode::Window;
        EXPECT_NE((window ? gui_help : help).find(first_ja), std::string::npos);
        // The name must be set in bold, between the roff font escapes \fB and \fR.
        EXPECT_NE((window ? gui_man : man_ja).find("\\fB" + roff(o.name) + "\\fR"),
                  std::string::npos);
        EXPECT_NE((window ? gui_man : man_ja).find(roff(first_ja)), std::string::npos);
        if (!window) {
            EXPECT_NE(man_en.find(roff(first_en)), std::string::npos);
            EXPECT_NE(completion.find(std::string(o.name)), std::string::npos);
        }
    }
    // rfind from position 0 checks that the page opens with the roff comment marker.
    EXPECT_EQ(man_ja.rfind(".\\\"", 0), 0u);
    EXPECT_NE(man_ja.find(".TH PNA 1"), std::string::npos);
}

}  // namespace
}  // namespace pna
