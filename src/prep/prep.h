// Tools that prepare data files: the checker, and the exchange of networks
// with the INP text format of the field's open network solver.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/run.h"

namespace pna::prep {

// One field as the readers read it: its line, its text and the section the
// reader was in.
struct FieldRec {
    int line;
    std::string text;
    std::string section;
};

// A data file read by the readers without echo, questions or report. The
// tables of `run` hold what was read; `fields` every field in reading order.
struct QuietRead {
    std::unique_ptr<Console> console;
    std::unique_ptr<Run> run;
    std::vector<FieldRec> fields;
    bool records_read = false;  // network records (and everything before them)
    bool loops_read = false;    // loop list
    bool nodes_read = false;    // node data and flows
    bool complete = false;      // every section
    std::string error;          // why reading stopped early, empty when complete
    int error_line = 0;
    std::string error_section;
};

// Reads the decoded text of a data file, or the file itself (CP932 or UTF-8).
QuietRead read_quietly_text(const std::string& utf8_text);
QuietRead read_quietly_file(const std::filesystem::path& path);

// A problem found by the checker: the data file line (0 = the file as a whole)
// and a plain explanation.
struct Problem {
    int line;
    std::string text;
};

// Every problem of the data file that can be found without calculating, in
// line order.
std::vector<Problem> check_data(const QuietRead& r);
std::vector<Problem> check_data_text(const std::string& utf8_text);

// An INP network as this program uses it.
struct InpJunction {
    std::string id;
    double elevation = 0;  // m
    double demand = 0;     // L/s
    int line = 0;
};
struct InpPipe {
    std::string id, from, to;
    double length = 0;     // m
    double diameter = 0;   // mm
    double roughness = 0;  // Hazen-Williams C
    double minor_loss = 0;
    std::string status;  // OPEN, CLOSED, CV or empty
    int line = 0;
};
struct InpNetwork {
    std::string title;
    std::vector<InpJunction> junctions;
    std::vector<std::pair<std::string, double>> reservoirs;  // id, head (m)
    std::vector<InpPipe> pipes;
    std::vector<std::string> tanks, pumps, valves;  // ids only (not representable)
    std::vector<std::tuple<std::string, double, double>> coordinates;
    std::vector<std::string> notes;  // what was read but not used
};

// Reads an INP text; converts US units to metres, millimetres and L/s. Throws
// std::runtime_error naming the line for what cannot be read.
InpNetwork parse_inp(const std::string& text);
std::string write_inp(const InpNetwork& net, const std::vector<std::string>& header_comments,
                      const std::vector<std::string>& valve_lines);

// The data file (UTF-8 text) of an INP network, with the warnings of the
// conversion. Throws std::runtime_error with the reason when the network cannot
// be held by a data file.
struct Imported {
    std::string data_text;
    std::vector<std::string> warnings;
};
Imported import_inp(const InpNetwork& net, bool agricultural);

// The INP text of case 1 of a read data file, with what could not be exported.
struct Exported {
    std::string inp_text;
    std::vector<std::string> not_exported;
};
Exported export_inp(const QuietRead& r);

// The command-line tools: --check, --import-inp, --export-inp. Returns the exit
// status; is_prep_command tells whether the arguments ask for one of them.
bool is_prep_command(int argc, char** argv);
int prep_main(int argc, char** argv);

}  // namespace pna::prep
