#pragma once
// Runs a task to its end on a nested event loop and returns its result, also for result types
// without a default constructor (QCoro::waitFor needs one).
#include <optional>

#include <qcoro/qcorotask.h>

namespace testsupport {

template <typename T>
T awaitTask(QCoro::Task<T> task)
{
    std::optional<T> result;
    QCoro::waitFor([&]() -> QCoro::Task<> { result.emplace(co_await std::move(task)); }());
    return std::move(*result);
}

}  // namespace testsupport
