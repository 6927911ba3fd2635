// A design searched on a worker thread while the window's own loop goes on:
// the progress comes to the window's line as queued calls, and the stop flag
// the window's 中止 sets ends the search with the best design found.
#pragma once

#include <QEventLoop>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "app/common/design_setup.h"
#include "optimise/diameter_design.h"

class QLabel;

namespace pna::gui {

struct DesignSearchEnd {
    std::unique_ptr<app::DesignInput>
        input;  // what was searched (a workbook's data file lives here)
    std::optional<optimise::DesignOutcome> outcome;
    std::string failure;  // why there is no outcome
};

class DesignWorker {
  public:
    // `line` shows the progress until `stop` is set.
    DesignWorker(QLabel* line, const std::atomic<bool>& stop) : line_(line), stop_(stop) {}

    // Searches `request`; returns when the search has ended, the window's
    // events handled meanwhile.
    DesignSearchEnd search(const optimise::DesignRequest& request);

  private:
    void work(const optimise::DesignRequest& request);  // on the worker
    void report(const optimise::SearchProgress& p);     // on the worker

    QLabel* line_;
    const std::atomic<bool>& stop_;
    QEventLoop loop_;
    DesignSearchEnd end_;
};

}  // namespace pna::gui
