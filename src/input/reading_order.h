// The readers of the whole data file in file order, from control record 1 to
// the pressure-adjustment nodes, and the tables they fill.
#pragma once

#include <functional>

#include "model/run.h"

namespace pna {

// Dimensions the tables that the readers of the pipe catalogue and the network
// records fill.
void dimension_tables(Run& run);

// The reading stages after which a caller may want to know how far reading got.
enum class ReadingStage { NetworkRecords, LoopList, NodeData, MiscSupplyAndAdjustNodes };

// after_control_record_1 runs right after control record 1 (the driver opens
// the report there); after_stage is told every reading stage that has finished.
struct ReadHooks {
    std::function<void()> after_control_record_1;
    std::function<void(ReadingStage)> after_stage;
};
void read_data_file(Run& run, const ReadHooks& hooks);

}  // namespace pna
