// The readers of the data file, one per group of sections, in file order.
#pragma once

namespace pna {

struct Run;

void skip_section(Run& run);  // consumes a section header up to the field "*"
void vemra_sub1(Run& run);    // control record 1
void vemra_sub2(Run& run);    // control record 2
void vemra_sub3(Run& run);    // water-supply parameters and hourly peak ratio table
void vemra_sub4(Run& run);    // agricultural parameters, soils, secondary sources
void vemra_sub5(Run& run);    // project and case names
void vemra_sub6(Run& run);    // pipe types, C values, type diameter ranges
void vemra_sub7(Run& run);    // unit-price table
void vemra_sub8(Run& run);    // sizing data
void vemra_sub9(Run& run);    // network records
void vemra_sub10(Run& run);   // loop list and network entry check
void vemra_sub11(Run& run);   // loop composition echo, node data, node flows
void vemra_sub12(Run& run);   // miscellaneous supply, pressure-adjustment nodes, summary

}  // namespace pna
