/*
 * Holds the data file as one element per line and rebuilds it as CR LF text, with chosen lines
 * swapped out. Edits are keyed by the line numbers of the unedited file, so tests can name a line
 * by its position in kFourNodeFile.
 */
#include "support/four_node_file.h"

namespace pna::test {

// The trailing comments give the 1-based line numbers that tests use as keys; element i is line
// i+1.
const std::vector<std::string> kFourNodeFile = {"control record 1",
                                                "*",
                                                "1,0,2,1,1,0,0,0,1,0,1,0,1",  // 1-3
                                                "control record 2",
                                                "*",
                                                "0.001,50,45,1,0,0",  // 4-6
                                                "names",
                                                "*",
                                                "RIVERSIDE,NORMAL",  // 7-9
                                                "unit prices",
                                                "*",
                                                "100,5000",
                                                "150,7000",  // 10-13
                                                "network",
                                                "*",                               // 14-15
                                                "1,2,3,,150,100,0,100,120,0,0,2",  // 16
                                                "2,4,,,100,0,0,80,0,0,1,1",        // 17
                                                "3,4,,,100,0,0,90,0,0,1,1",        // 18
                                                "4,,,,0,0,0,0,0,0,2,0",            // 19
                                                "E,,,,0,0,0,0,0,0,0,0",            // 20
                                                "loops",
                                                "*",
                                                "1,2,4,3,1",
                                                "E",  // 21-24
                                                "node flows",
                                                "*",
                                                "1,20,0",
                                                "2,12,1.5",
                                                "3,11,2",
                                                "4,10,1"};

std::string edited_four_node_file(const std::map<int, std::string>& repl) {
    std::string s;
    for (size_t i = 0; i < kFourNodeFile.size(); ++i) {
        // Index i becomes line i+1, so key 0 never matches here, and keys above the line count are
        // never looked up.
        auto it = repl.find(static_cast<int>(i) + 1);
        // A cut line loses its CR LF too, so later lines move up in the output, while the keys
        // still count the lines of the unedited file.
        if (it != repl.end() && it->second == "<cut>") continue;
        // A replacement is inserted as given, with one CR LF after it; a replacement of several
        // lines must hold its own inner line ends.
        s += (it != repl.end() ? it->second : kFourNodeFile[i]) + "\r\n";
    }
    // Key 0 adds its text after the last line, whatever lines were cut or replaced.
    auto tail = repl.find(0);
    if (tail != repl.end()) s += tail->second + "\r\n";
    return s;
}

}  // namespace pna::test
