// Every input that once went wrong (found by the fuzzer or while hardening the
// readers) runs to an orderly end: normal, or the error exit with a diagnostic,
// never a crash (the sanitizer build checks memory and undefined behaviour on
// the way) and never a non-finite number on the progress list or in the report.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/runner.h"
#include "support/scripted_console.h"

namespace pna {
namespace {

TEST(FuzzRegressions, EveryInputEndsInAnOrderlyWay) {
    std::filesystem::path dir = std::filesystem::path(PNA_EXAMPLES) / ".." / "fuzz" / "regressions";
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().extension() != ".dat") continue;
        SCOPED_TRACE(e.path().filename().string());
        auto r = test::run_file(e.path());
        EXPECT_NE(r.reason, RunEnd::Reason::Declined);
        if (r.reason == RunEnd::Reason::Error) {
            EXPECT_FALSE(r.diagnostic.empty());
        }
        auto finite = [](const std::string& l) {
            return l.find("nan") == std::string::npos && l.find("inf") == std::string::npos;
        };
        for (const auto& l : r.lines) EXPECT_TRUE(finite(l)) << l;
        for (const auto& l : r.report) EXPECT_TRUE(finite(l)) << l;
    }
}

}  // namespace
}  // namespace pna
