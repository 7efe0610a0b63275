#pragma once
// Two-way access to a value the screen does not own (the stored task or tag list): read it
// fresh, write a whole new value back. The host persists every write.
#include <functional>
#include <utility>

template <typename T>
struct ListBinding {
    std::function<T()> get;
    std::function<void(const T&)> set;

    // A binding over a plain variable (tests, previews).
    static ListBinding over(T& storage)
    {
        return {[&storage] { return storage; }, [&storage](const T& value) { storage = value; }};
    }
};
