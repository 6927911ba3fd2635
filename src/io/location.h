// Where something went wrong, and the one way of saying it. A diagnostic
// names a line of the data file (with the section being read) or a place in
// the network (a case, a loop, a section of a loop, a node); every such text
// is rendered by describe() so that an engineer reads one spelling for each.
#pragma once

#include <stdexcept>
#include <string>

namespace pna {

struct Location {
    // ---- the data file
    bool in_data_file = false;
    std::string file{};       // as the user named it; may be empty
    int line = 0;             // 1-based; 0: no line
    std::string line_text{};  // replaces "N 行目" where the lines were made elsewhere
    std::string section{};    // the section being read; may be empty

    // ---- the network
    int case_no = -1;  // -1: no case
    std::string case_name{};
    int loop = 0;      // 0: no loop
    int position = 0;  // the section's position in its loop; 0: the loop as a whole
    std::string from{}, to{};
    int node = 0;  // position in the network data; 0: no node
    std::string node_name{};

    static Location data_line(std::string file, int line, std::string section = {});
    static Location of_case(int case_no, std::string case_name = {});
    static Location of_loop(int loop);
    static Location loop_section(int loop, int position, std::string from, std::string to);
    static Location of_node(int node, std::string name);
};

// "データファイル f の 12 行目 (管網データ)", "ケース 2 (渇水期)", "管網 3",
// "管網 3 の区間 2 (A - B)", "節点 A (4 番目)".
std::string describe(const Location& where);

// An error at a place: what() is the place followed by the rest of the
// sentence, for instance describe(where) + " の管径が 0 m のため…".
class LocatedError : public std::runtime_error {
  public:
    LocatedError(Location where, const std::string& rest);
    const Location& where() const { return where_; }

  private:
    Location where_;
};

}  // namespace pna
