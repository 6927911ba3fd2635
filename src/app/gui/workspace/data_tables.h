// The fields of a data document laid out as the data workbook lays them out:
// one sheet per group of sections, in the book's order, and on each sheet a
// table per section, its records as rows and the fields of a record as named
// columns. A field is placed by its number among the values of its section,
// so a record that runs over lines is still one row.
#pragma once

#include <string>
#include <vector>

#include "app/gui/workspace/data_document.h"
#include "model/data_layout.h"

namespace pna::gui {

struct SectionTable {
    DataSection section{};
    std::string title;                  // the section's name as diagnostics show it
    std::vector<std::string> headings;  // per column: the field's name and unit
    // The document's field number in each cell (row by row); -1 where a
    // record stops short.
    std::vector<std::vector<int>> cells;
};

struct SheetTables {
    std::string sheet;
    std::vector<SectionTable> tables;
};

// The sheets that hold values of the document, in the book's order. The
// header of a section, the end mark of the network records and of the loop
// list and whatever follows the last section are in no table.
std::vector<SheetTables> data_sheets(const DataDocument& doc);

}  // namespace pna::gui
