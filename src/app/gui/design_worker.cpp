/*
 * Runs optimise::design_diameters on a std::thread while search spins a nested event loop, so the
 * window keeps handling events. The worker fills end_ and quits the loop; search then joins and
 * hands end_ back.
 */
#include "app/gui/design_worker.h"

#include <QLabel>
#include <thread>

#include "app/gui/qt_text.h"

namespace pna::gui {

DesignSearchEnd DesignWorker::search(const optimise::DesignRequest& request) {
    end_ = {};
    // request is captured by reference; the join before returning keeps it alive for the whole
    // search.
    std::thread worker([this, &request] { work(request); });
    loop_.exec();
    worker.join();
    return std::move(end_);
}

void DesignWorker::work(const optimise::DesignRequest& request) {
    try {
        end_.input = std::make_unique<app::DesignInput>(request);
        end_.outcome = optimise::design_diameters(
            end_.input->request(), [this](const optimise::SearchProgress& p) { report(p); },
            &stop_);
    } catch (const std::exception& e) {
        // Any exception ends the search with its message as failure and no outcome.
        end_.failure = e.what();
    }
    // Queued, so that the loop ends even when the search ended before it ran.
    QMetaObject::invokeMethod(&loop_, &QEventLoop::quit, Qt::QueuedConnection);
}

void DesignWorker::report(const optimise::SearchProgress& p) {
    QMetaObject::invokeMethod(
        line_,
        [line = line_, stop = &stop_, text = q(optimise::progress_line(p))] {
            if (!*stop) line->setText(text);
        },
        Qt::QueuedConnection);
}

}  // namespace pna::gui
