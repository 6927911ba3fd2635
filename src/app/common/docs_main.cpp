// pna_docs: writes the manual pages of pna and pna-gui (English and
// Japanese) and the bash completion from the option table, so that they say
// what --help says.
//   pna_docs OUTPUT-FOLDER
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/common/options.h"

namespace {

void write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

int main(int argc, char** argv) {
    using namespace pna::app;
    if (argc != 2) {
        std::cerr << "usage: pna_docs OUTPUT-FOLDER\n";
        return 64;
    }
    const std::filesystem::path out = argv[1];
    try {
        for (const auto& [program, name] :
             {std::pair{Program::Cli, "pna.1"}, std::pair{Program::Gui, "pna-gui.1"}}) {
            write(out / "man" / "man1" / name, manual_page(program, Language::English));
            write(out / "man" / "ja" / "man1" / name, manual_page(program, Language::Japanese));
        }
        write(out / "bash-completion" / "pna", bash_completion());
    } catch (const std::exception& e) {
        std::cerr << "pna_docs: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
