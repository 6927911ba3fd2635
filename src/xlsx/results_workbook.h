// The results workbook through libxlsxwriter, a module of its own
// (lib/libpna_results_xlsx.so) opened only when a workbook is written, laid out to be handed in: a
// Japanese font, columns as wide as their headings and values, numbers kept
// clear of the text beside them, the notes (criteria, totals) above each
// table, frozen headings and a filter on every table, and A4 landscape pages
// fitted to the width with the headings repeated and the project and page in
// the footer.
#pragma once

#include <filesystem>
#include <string>
#include <type_traits>

#include "results/results_sheets.h"
#include "results/results_workbook_module.h"

namespace pna {

// The Excel number format of a column: its decimals, grouped as the report's
// mask, with room on the right so that a number never touches the text beside it.
std::string results_number_format(const ResultColumn& column);

// Writes the book to `tmp`; messages name `file`.
void write_results_workbook(const ResultsBook& book, const std::filesystem::path& tmp,
                            const std::filesystem::path& file);

}  // namespace pna

// The entry the program looks up by name (its type is declared in
// results/results_workbook_module.h).
extern "C" __attribute__((visibility("default"))) void pna_results_xlsx_write(
    const pna::ResultsBook* book, const std::filesystem::path* tmp,
    const std::filesystem::path* file);

static_assert(std::is_same_v<decltype(&pna_results_xlsx_write), pna::WriteResultsWorkbook>);
