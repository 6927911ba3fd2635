// Fuzz target: runs the whole calculation on arbitrary data file bytes, every
// question answered はい, the report forced to the file sink in a temporary
// working folder. A crash, a sanitizer report, a hang (libFuzzer's -timeout)
// or a non-finite number in the report or on the progress list is a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/driver.h"
#include "io/report_file.h"

namespace {

class YesConsole : public pna::Console {
  public:
    void line_added(const pna::ProgressList&, const std::string& text) override { check(text); }
    pna::Answer ask(const std::string&, pna::DialogKind, const std::string&) override {
        return pna::Answer::Yes;
    }
    void diagnostic(const std::string&) override {}
    std::string input_lower;

    // A number that could not be computed must never be written.
    void check(const std::string& text) const {
        std::string t = text;
        for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const char* bad : {"nan", "inf"}) {
            if (t.find(bad) != std::string::npos && input_lower.find(bad) == std::string::npos) {
                std::fprintf(stderr, "non-finite number written: %s\n", text.c_str());
                std::abort();
            }
        }
    }
};

const std::filesystem::path& workdir() {
    static std::filesystem::path dir = [] {
        // A plain buffer, still there when the exit handler removes the folder.
        static char tmpl[] = "/tmp/pna-fuzz-XXXXXX";
        char* d = mkdtemp(tmpl);
        if (!d) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(tmpl, ec);
        });
        return std::filesystem::path(d);
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& dir = workdir();
    const auto data_path = dir / "PNA.DAT";
    {
        std::ofstream f(data_path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    YesConsole console;
    console.input_lower.assign(reinterpret_cast<const char*>(data), size);
    for (char& c : console.input_lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    pna::Run run(console);
    run.tables.data_path = data_path.string();
    run.out.set_workdir(dir);
    run.clock = [] { return std::string("00:00:00"); };
    run.out.set_printer_factory([&dir]() -> std::unique_ptr<pna::ReportSink> {
        return std::make_unique<pna::ReportFile>(dir / pna::kReportFileName);
    });
    pna::execute_run(run);
    std::ifstream r(dir / pna::kReportFileName, std::ios::binary);
    std::string report((std::istreambuf_iterator<char>(r)), std::istreambuf_iterator<char>());
    console.check(report);
    std::filesystem::remove(dir / pna::kReportFileName);
    return 0;
}
