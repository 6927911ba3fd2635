// Every output of a run against every input and every other output: two of
// them given one name end the command as a usage mistake naming both, before
// anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/golden.h"
#include "support/runner.h"

namespace pna {
namespace {

namespace fs = std::filesystem;

// One file a run reads or writes, and how the command line names it.
enum class Role { Data, SideFile, Report, PrinterPdf, ResultsXlsx, ResultsCsv, Drawing };

struct RoleInfo {
    Role role;
    const char* what;  // how the refusal names it
    bool output;
};

const RoleInfo kRoles[] = {
    {Role::Data, "データファイル", false},     {Role::SideFile, "節点の位置のファイル", false},
    {Role::Report, "報告書ファイル", true},    {Role::PrinterPdf, "印刷の PDF", true},
    {Role::ResultsXlsx, "結果のブック", true}, {Role::ResultsCsv, "結果の CSV", true},
    {Role::Drawing, "管網図", true},
};

// The one name both roles get, when the command line can give it to both: a
// drawing must end in .pdf, a results CSV file is named by its table, the side
// file by its data file.
std::optional<std::string> shared_name(Role a, Role b) {
    const std::set<Role> r{a, b};
    const bool drawing = r.count(Role::Drawing) > 0;
    const bool csv = r.count(Role::ResultsCsv) > 0;
    const bool side = r.count(Role::SideFile) > 0;
    if (drawing + csv + side > 1) return std::nullopt;
    if (drawing) return "same.pdf";
    if (csv) return "out/節点.csv";
    if (side) return "PNA.DAT.xy";
    return "same.dat";
}

struct Command {
    std::vector<std::string> args{"--yes"};
    std::string data = "PNA.DAT";
};

void name_it(Command& c, Role role, const std::string& file) {
    switch (role) {
        case Role::Data:
            c.data = file;
            break;
        case Role::SideFile:  // always beside the data file
            break;
        case Role::Report:
            c.args.insert(c.args.end(), {"--report", file});
            break;
        case Role::PrinterPdf:
            c.args.insert(c.args.end(), {"--printer-pdf", file});
            break;
        case Role::ResultsXlsx:
            c.args.insert(c.args.end(), {"--results-xlsx", file});
            break;
        case Role::ResultsCsv:
            c.args.insert(c.args.end(), {"--results-csv", fs::path(file).parent_path().string()});
            break;
        case Role::Drawing:
            c.args.insert(c.args.end(), {"--drawing", file});
            break;
    }
}

std::map<std::string, std::string> folder_contents(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            files[fs::relative(e.path(), dir).string()] = test::read_bytes(e.path());
    return files;
}

TEST(OutputClash, EveryPairOfAnOutputAndAnotherFileIsRefusedNamingBoth) {
    int pairs = 0;
    for (size_t i = 0; i < std::size(kRoles); ++i) {
        for (size_t j = i + 1; j < std::size(kRoles); ++j) {
            const RoleInfo& a = kRoles[i];
            const RoleInfo& b = kRoles[j];
            if (!a.output && !b.output) continue;
            const auto name = shared_name(a.role, b.role);
            if (!name) continue;
            SCOPED_TRACE(std::string(a.what) + " / " + b.what + ": " + *name);
            test::TempDir dir;
            fs::create_directory(dir / "out");
            Command c;
            name_it(c, a.role, *name);
            name_it(c, b.role, *name);
            fs::copy_file(test::example_data("minimal"), dir / c.data);
            // A hand-made side file is there whenever its role is tried.
            if (a.role == Role::SideFile || b.role == Role::SideFile)
                std::ofstream(dir / "PNA.DAT.xy") << "1,0,0\n";
            c.args.push_back(c.data);
            const auto before = folder_contents(dir.path());
            const test::CliOutcome r = test::run_cli_in(dir.path(), c.args);
            EXPECT_EQ(r.status, 64) << r.how << "\n" << r.out << r.err;
            EXPECT_NE(r.err.find(a.what), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(b.what), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("同じファイル"), std::string::npos) << r.err;
            EXPECT_EQ(folder_contents(dir.path()), before) << "a file was written or changed";
            ++pairs;
        }
    }
    EXPECT_EQ(pairs, 17);  // every pair the command line can form
}

// The same file by other spellings, and an output into a CSV data book.
TEST(OutputClash, OtherSpellingsAndDataBooks) {
    test::TempDir dir;
    fs::copy_file(test::example_data("minimal"), dir / "PNA.DAT");
    fs::create_directory(dir / "sub");
    fs::create_symlink(dir / "PNA.DAT", dir / "link.dat");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--yes", "--results-xlsx", "sub/../PNA.DAT", "PNA.DAT"}, "データファイル"},
        {{"--yes", "--results-xlsx", "link.dat", "PNA.DAT"}, "データファイル"},
        {{"--yes", "--report", "./r.txt", "--results-xlsx", "r.txt", "PNA.DAT"}, "報告書ファイル"},
        {{"--export-inp", "PNA.DAT", "-o", "link.dat"}, "入力ファイル"},
        {{"--data-from-csv", "book", "-o", "book/制御.csv", "--force"}, "CSV のシート"},
    };
    // A folder the data-file tools made holds the project's data.
    ASSERT_EQ(test::run_cli_in(dir.path(), {"--data-to-csv", "PNA.DAT", "-o", "book"}).status, 0);
    const auto before = folder_contents(dir.path());
    for (const Case& c : cases) {
        const test::CliOutcome r = test::run_cli_in(dir.path(), c.args);
        EXPECT_EQ(r.status, 64) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    const test::CliOutcome book =
        test::run_cli_in(dir.path(), {"--yes", "--results-csv", "book", "PNA.DAT"});
    EXPECT_EQ(book.status, 64) << book.err;
    EXPECT_NE(book.err.find("データのシート"), std::string::npos) << book.err;
    EXPECT_EQ(folder_contents(dir.path()), before);

    // A folder of earlier results takes the new ones.
    EXPECT_EQ(test::run_cli_in(dir.path(), {"--yes", "--results-csv", "res", "PNA.DAT"}).status, 0);
    EXPECT_EQ(test::run_cli_in(dir.path(), {"--yes", "--results-csv", "res", "PNA.DAT"}).status, 0);
}

}  // namespace
}  // namespace pna
