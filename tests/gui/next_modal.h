// Answering a modal dialog from a window test: the dialog's own loop runs, so
// a timer looks for it and hands it to the test's function once it is up.
#pragma once

#include <QApplication>
#include <QTimer>

namespace pna::test {

// Runs f on the next modal dialog of that type that comes up.
template <typename Dialog, typename F>
void on_next_modal(F f) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            f(d);
        }
    });
    timer->start();
}

}  // namespace pna::test
