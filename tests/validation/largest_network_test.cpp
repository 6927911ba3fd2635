// The largest network the data file can describe runs end to end on the
// command line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "support/files.h"
#include "support/sample_projects.h"
#include "support/scripted_console.h"

namespace pna::test {
namespace {

TEST(LargestNetwork, RunsToANormalEndOnTheCommandLine) {
    const Project p = largest_project();
    int sections = 0;
    for (const auto& r : p.records)
        for (float dm : r.diam) sections += dm > 0;
    ASSERT_EQ(p.records.size(), 400u);
    EXPECT_NEAR(sections, 500, 10);
    EXPECT_GE(loop_list_fields(p), 850);
    EXPECT_LE(loop_list_fields(p), 1000);

    TempDir dir;
    std::ofstream(dir / "PNA.DAT", std::ios::binary) << data_file_text(p);
    const std::string cmd =
        "cd '" + dir.path().string() + "' && '" PNA_CLI "' --yes PNA.DAT >out.txt 2>err.txt";
    const int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 0) << read_bytes(dir / "err.txt");

    // Every case of the final pass wrote its tables; no number is non-finite.
    const auto report = report_lines(read_bytes(dir / "出力結果.txt"));
    int listings = 0;  // route 1 opens the listing of every case
    for (const auto& l : report) {
        listings += l.ends_with("管網 = NO1");
        EXPECT_EQ(l.find("nan"), std::string::npos) << l;
        EXPECT_EQ(l.find("inf"), std::string::npos) << l;
    }
    EXPECT_EQ(listings, 20);
    const std::string progress = read_bytes(dir / "out.txt");
    EXPECT_NE(progress.find("計算終了時間"), std::string::npos);
}

}  // namespace
}  // namespace pna::test
