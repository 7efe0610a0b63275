#pragma once
// Pure work that a coroutine on the main thread hands to the background pool and awaits: the
// coroutine resumes on its own thread with the result, and the event loop runs meanwhile. The
// work must not touch objects that the main thread may change while it runs; give it copies.
// And large values that the main thread no longer needs, handed to the pool to be freed.
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <type_traits>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include "platform/foundation/background_work.h"

namespace platform {

template <typename Work>
QCoro::Task<std::invoke_result_t<Work&>> inBackground(Work work)
{
    using Result = std::invoke_result_t<Work&>;
    // Handed over in a shared pointer: the future would otherwise copy the result once more.
    auto future = QtConcurrent::run(backgroundWorkPool(), [work = std::move(work)]() mutable {
        return std::make_shared<Result>(work());
    });
    std::shared_ptr<Result> result = co_await future;
    co_return std::move(*result);
}

// Lets go of `value` on the background pool: when it held the last reference to a large
// structure (a document of thousands of records, a parsed list), the structure is freed there,
// one allocation at a time, instead of on the main thread.
template <typename T>
void releaseInBackground(T value)
{
    backgroundWorkPool()->start([value = std::move(value)]() mutable { T released = std::move(value); });
}

}  // namespace platform
