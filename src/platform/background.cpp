/*
 * Runs work on a thread of its own and reports back on the context's thread. waitInBackground
 * builds a blocking call on top of this by running a local event loop until done has run.
 */
#include "platform/background.h"

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <memory>
#include <utility>

namespace korimo::platform {

void runInBackground(QObject* context, std::function<void()> work, std::function<void(std::exception_ptr)> done)
{
    // Shared between the worker lambda, which stores any exception, and done, which reads it after
    // finished.
    auto error = std::make_shared<std::exception_ptr>();
    QThread* thread = QThread::create([work = std::move(work), error] {
        try {
            work();
        } catch (...) {
            *error = std::current_exception();
        }
    });
    // The thread object goes once it has finished, whoever waited for it.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    QPointer<QObject> alive(context);
    QObject::connect(thread, &QThread::finished, context, [alive, error, done = std::move(done)] {
        if (alive)
            done(*error);
    });
    thread->start();
}

void waitInBackground(const std::function<void()>& work)
{
    QObject context;
    QEventLoop loop;
    std::exception_ptr error;
    bool finished = false;
    runInBackground(&context, work, [&](std::exception_ptr e) {
        error = std::move(e);
        finished = true;
        loop.quit();
    });
    // done may already have run and called quit; exec after that would wait for a quit that
    // already came, so the flag skips it.
    if (!finished)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
}

} // namespace korimo::platform
