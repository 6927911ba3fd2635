// What a run does with the files around it: one run at a time writes a report,
// no output lands on an input, only regular files of a sane size are read, a
// closed terminal does not stop the report, and file errors say their cause.
// Every input file is byte-identical afterwards.
#include "io/file_checks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/golden.h"
#include "support/runner.h"
#include "support/scripted_console.h"

namespace pna {
namespace {

namespace fs = std::filesystem;

// Writes the bytes in binary mode so they land unchanged; an empty string gives an empty file,
// which the oversized case then grows.
void write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// The minimal example data, copied as PNA.DAT into each fresh folder before a case is prepared.
const fs::path kMinimal = test::example_data("minimal");

// One command-line run: its arguments, the exit status it must end with, text expected somewhere
// in standard output or error (null checks the status only), and a setup step for the folder.
struct FileCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* message;  // in standard error
    // Prepares the folder (the minimal example is there as PNA.DAT); returns
    // the files that must be byte-identical afterwards.
    std::vector<std::string> (*prepare)(const fs::path& dir);
};

// Setup for cases that need nothing beyond the copied data file, which alone must stay
// byte-identical.
std::vector<std::string> nothing(const fs::path&) {
    return {"PNA.DAT"};
}

// Cases where an output would be written onto an input, under the same name or by another path,
// expect status 64; files that cannot be read or written as asked expect status 1.
const FileCase kCases[] = {
    {"data file named like the report",
     {"--yes", "出力結果.txt"},
     64,
     "同じファイルです",
     [](const fs::path& d) {
         // The data file is a copy of PNA.DAT under the report's own name, so the report would
         // overwrite the input being read.
         fs::copy_file(d / "PNA.DAT", d / "出力結果.txt");
         return std::vector<std::string>{"出力結果.txt"};
     }},
    {"printed report onto the data file by another path",
     {"--yes", "--printer-pdf", "sub/../PNA.DAT", "PNA.DAT"},
     64,
     "データファイル PNA.DAT と同じファイル",
     [](const fs::path& d) {
         // The path sub/../PNA.DAT leads to the data file only if sub exists, so the folder is
         // made for the printed report to reach PNA.DAT by a second path.
         fs::create_directory(d / "sub");
         return std::vector<std::string>{"PNA.DAT"};
     }},
    {"export onto its own input",
     {"--export-inp", "PNA.DAT", "-o", "./PNA.DAT"},
     64,
     "同じファイルです",
     nothing},
    {"a named pipe as the data file",
     {"--yes", "fifo"},
     1,
     "通常のファイルではありません",
     [](const fs::path& d) {
         // A named pipe is not a regular file, so the run must refuse it by that check instead of
         // reading from it.
         mkfifo((d / "fifo").c_str(), 0644);
         return std::vector<std::string>{"PNA.DAT"};
     }},
    {"a named pipe to check",
     {"--check", "fifo"},
     1,
     nullptr,
     [](const fs::path& d) {
         mkfifo((d / "fifo").c_str(), 0644);
         return std::vector<std::string>{"PNA.DAT"};
     }},
    {"a folder as the data file",
     {"--yes", "sub"},
     1,
     "データファイル sub はフォルダです",
     [](const fs::path& d) {
         fs::create_directory(d / "sub");
         return std::vector<std::string>{"PNA.DAT"};
     }},
    {"a missing data file",
     {"--yes", "none.dat"},
     1,
     "none.dat を開けません (ファイルがありません)",
     nothing},
    {"an oversized data file",
     {"--yes", "big.dat"},
     1,
     "が大きすぎます",
     [](const fs::path& d) {
         // The empty file is grown to one byte past the limit without writing any data, which is
         // enough for the size check to trip.
         write(d / "big.dat", "");
         fs::resize_file(d / "big.dat", kMaxDataFileBytes + 1);
         return std::vector<std::string>{"PNA.DAT"};
     }},
    {"-o onto an existing file",
     {"--export-inp", "PNA.DAT", "-o", "net.inp"},
     1,
     "すでにあります",
     [](const fs::path& d) {
         // Without --force the existing net.inp must keep its text "mine".
         write(d / "net.inp", "mine");
         return std::vector<std::string>{"PNA.DAT", "net.inp"};
     }},
    {"-o naming a folder",
     {"--export-inp", "PNA.DAT", "-o", "sub"},
     1,
     "はフォルダです",
     [](const fs::path& d) {
         fs::create_directory(d / "sub");
         return std::vector<std::string>{"PNA.DAT"};
     }},
};

TEST(FileSafety, EachCaseEndsWithItsMessageAndLeavesTheInputsAlone) {
    for (const FileCase& c : kCases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        fs::copy_file(kMinimal, dir / "PNA.DAT");
        // The snapshot is taken after setup, so files the setup made are compared as well.
        const auto keep = c.prepare(dir.path());
        std::vector<std::string> before;
        for (const auto& f : keep) before.push_back(test::read_bytes(dir / f));
        const test::CliOutcome r = test::run_cli_in(dir.path(), c.args);
        EXPECT_EQ(r.status, c.status) << r.how << "\n" << r.out << r.err;
        if (c.message) {
            EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << r.out << r.err;
        }
        for (size_t i = 0; i < keep.size(); ++i)
            EXPECT_EQ(test::read_bytes(dir / keep[i]), before[i]) << keep[i] << " changed";
        // No stray temporary file is left beside the outputs.
        for (const auto& e : fs::directory_iterator(dir.path()))
            EXPECT_NE(e.path().filename().string().rfind(".", 0), 0u) << e.path();
    }
}

TEST(FileSafety, ForceReplacesAnExistingOutput) {
    test::TempDir dir;
    fs::copy_file(kMinimal, dir / "PNA.DAT");
    // The same setup as the refused -o case, but --force lets the export replace the file.
    write(dir / "net.inp", "mine");
    const auto r =
        test::run_cli_in(dir.path(), {"--export-inp", "PNA.DAT", "-o", "net.inp", "--force"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(test::read_bytes(dir / "net.inp"), "mine");
}

TEST(FileSafety, ASecondRunRefusesAReportThatARunIsWriting) {
    test::TempDir dir;
    fs::copy_file(kMinimal, dir / "PNA.DAT");
    write(dir / "出力結果.txt", "the first run's report");
    // The lock is held by this process for the whole child run; the report must keep the first
    // run's text, and the error must not carry a data-file line reference.
    ReportLock held(dir / "出力結果.txt");  // the first run, still writing
    const auto r = test::run_cli_in(dir.path(), {"--yes", "PNA.DAT"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("別の計算が書き込み中です"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("行目"), std::string::npos) << "no data file line in front: " << r.err;
    EXPECT_EQ(test::read_bytes(dir / "出力結果.txt"), "the first run's report");
}

TEST(FileSafety, AReportThatCannotBeCreatedNamesItsPathAndCause) {
    test::TempDir dir;
    fs::copy_file(kMinimal, dir / "PNA.DAT");
    // A folder under the report's name makes creating the report fail with its path and cause.
    fs::create_directory(dir / "出力結果.txt");  // a folder where the report should go
    const auto r = test::run_cli_in(dir.path(), {"--yes", "PNA.DAT"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("報告書ファイル ./出力結果.txt はフォルダです"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("行目"), std::string::npos) << r.err;
}

TEST(FileSafety, AClosedTerminalDoesNotStopTheReport) {
    // As `pna --yes PNA.DAT | head -c 1`: the reader of the progress goes away
    // after the first byte.
    test::TempDir dir;
    fs::copy_file(kMinimal, dir / "PNA.DAT");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The child moves into the folder, sends its standard output into the pipe and runs the
    // program; a failed chdir or execl exits with its own code so the parent sees it as a wrong
    // status.
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(120);
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execl(PNA_CLI, PNA_CLI, "--yes", "PNA.DAT", static_cast<char*>(nullptr));
        _exit(122);
    }
    // With the write end closed here and the read end closed after one byte, no reader remains, so
    // the child's later progress writes meet a closed pipe.
    close(fds[1]);
    char first = 0;
    EXPECT_EQ(read(fds[0], &first, 1), 1);
    close(fds[0]);
    int ws = 0;
    waitpid(pid, &ws, 0);
    // Failing here means the child was killed by a signal instead of finishing the report.
    ASSERT_TRUE(WIFEXITED(ws)) << "ended by signal " << WTERMSIG(ws);
    EXPECT_EQ(WEXITSTATUS(ws), 0);
    // The report must match the pinned one byte for byte, so losing the terminal changed nothing
    // in it.
    EXPECT_EQ(test::read_bytes(dir / "出力結果.txt"),
              test::read_bytes(test::pinned_example("minimal") / "report.txt"));
}

TEST(FileSafety, ControlCharactersAreShownEscaped) {
    // The ESC and BEL control bytes come out as \x escapes while the printable text between them
    // stays.
    EXPECT_EQ(escape_controls("a\x1b]0;title\x07"
                              "b"),
              "a\\x1B]0;title\\x07b");
    EXPECT_EQ(escape_controls("\xc2\x9b"
                              "2J"),
              "\\u009B2J");                                      // the 8-bit CSI
    // Tabs and full-width text are not treated as control characters.
    EXPECT_EQ(escape_controls("配水池\tＮ４"), "配水池\tＮ４");  // kept as written
    EXPECT_FALSE(has_control_chars("配水池"));
}

}  // namespace
}  // namespace pna
