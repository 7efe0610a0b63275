#pragma once
// A two-way binding: how a screen reads and writes a value that its host owns.
#include <functional>

template <typename T>
struct Binding {
    std::function<T()> get;
    std::function<void(const T&)> set;
};
