/*
 * Builds a whole data file as one text with "\n" line ends. Only the field of pipe A-B varies,
 * spliced in from `ab`, so a test can change that one pipe and keep every other line of the file
 * fixed.
 */
#include "support/design_data.h"

namespace pna::test {

// `ab` is inserted as given, with no check; a text holding commas shifts the later fields of that
// row.
std::string triangle_design_data(const std::string& ab) {
    return "triangle\n"
           "control record 1\n*\n2,1,4,1,1,0,0,0,3,0,0,0,1\n"
           "control record 2\n*\n0.001,50,50,0,0,0\n"
           "agricultural\n*\n1,0,0,0\n"
           "names\n*\nTRIANGLE,DESIGN\n"
           "types\n*\nHW\nC\n*\n130\ndmin\n*\n0\ndmax\n*\n2000\n"
           "prices\n*\n"
           "100,10,10\n150,15,15\n200,22,22\n250,30,30\n"
           "network\n*\n"
           "S,A,,,250,0,0,300,0,0,1,0,0,0,1\n"
           "A,B,C,," +
           ab +
           ",150,0,200,250,0,1,1,0,1,2\n"
           "B,C,,,150,0,0,180,0,0,1,0,0,1,1\n"
           "C,,,,0,0,0,0,0,0,0,0,0,2,0\n"
           "E,,,,0,0,0,0,0,0,0,0,0,0,0\n"
           "loops\n*\nS,A\n\nA,B,C,A\nE\n"
           "flows\n*\nS,0,0\nA,0,10\nB,0,15\nC,0,20\n";
}

}  // namespace pna::test
