/*
 * Reads the whole data file in its section order: the two control records, the parameters of the
 * project kind, then names, pipe catalogue, network records, loop list and node sections. Each
 * reader continues from where the previous one stopped in the file. The counts from the control
 * records (cases, pipe types, sizes) must be read before dimension_tables sizes the tables by
 * them. ReadHooks let a caller act after control record 1 and after each of the last four stages.
 */
#include "input/reading_order.h"

#include "input/control_records.h"
#include "input/demand_parameters.h"
#include "input/loop_list.h"
#include "input/network_records.h"
#include "input/node_data.h"
#include "input/pipe_catalogue.h"
#include "model/data_layout.h"
#include "model/project_rules.h"

namespace pna {

// The link and name tables get fixed sizes (500 rows, 400 for the in and out counts); the
// catalogue tables are sized by the control record counts.
void dimension_tables(Run& run) {
    Tables& d = run.tables;
    run.in.section = kDimensioningPlace;
    d.network.link_node.dim(500);
    d.network.link_succ.dim(500, 3);
    d.network.link_diam.dim(500, 3);
    d.network.link_length.dim(500, 3);
    d.network.link_type.dim(500, 3);
    d.network.link_in_count.dim(400);
    d.network.link_out_count.dim(400);
    d.loops.node_name.dim(500);
    d.control.case_name.dim(d.control.case_count);
    d.catalogue.pipe_type_name.dim(d.control.pipe_type_count);
    d.catalogue.type_c.dim(10);
    d.catalogue.size_diam.dim(d.control.size_count);
    d.catalogue.size_band_min.dim(d.control.size_count);
    d.catalogue.size_band_max.dim(d.control.size_count);
    d.catalogue.unit_price.dim(d.control.size_count, d.control.pipe_type_count);
    d.catalogue.prov_diam.dim(20);
    d.catalogue.prov_gradient.dim(20);
}

void read_data_file(Run& run, const ReadHooks& hooks) {
    Tables& d = run.tables;
    auto done = [&](ReadingStage stage) {
        if (hooks.after_stage) hooks.after_stage(stage);
    };
    read_control_record_1(run);
    if (hooks.after_control_record_1) hooks.after_control_record_1();
    read_control_record_2(run);
    // Only water-supply and agricultural projects have a parameter section; any other kind goes
    // straight on.
    if (d.control.kind() == ProjectKind::WaterSupply) {
        read_water_supply_parameters(run);
    } else if (d.control.kind() == ProjectKind::Agricultural) {
        read_agricultural_parameters(run);
    }
    if (d.control.check_flag == 1) run.out.confirm_continue();
    dimension_tables(run);
    read_project_and_case_names(run);
    // The pipe type sections exist only when the network records carry type columns, so form A
    // files skip them.
    if (records_have_type_columns(d.control)) read_pipe_types(run);
    read_unit_prices(run);
    read_sizing_data(run);
    read_network_records(run);
    done(ReadingStage::NetworkRecords);
    read_loop_list(run);
    done(ReadingStage::LoopList);
    read_node_data(run);
    done(ReadingStage::NodeData);
    read_misc_supply_and_adjust_nodes(run);
    done(ReadingStage::MiscSupplyAndAdjustNodes);
}

}  // namespace pna
