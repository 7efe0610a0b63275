#pragma once
// How a course screen reaches its gradebook: a pair of get and set functions over the stored
// text, and the one way every edit goes through them.
#include <functional>

#include "platform/foundation/clock.h"

template <typename Book> struct GradebookBinding {
    std::function<Book()> get;
    std::function<void(const Book&)> set;
};

// Read a copy, change it, clean it up, stamp the edit time, write it back in one assignment.
template <typename Book, typename Change>
void updateGradebook(const GradebookBinding<Book>& binding, const platform::Clock& clock, Change&& change)
{
    Book copy = binding.get();
    change(copy);
    copy.normalize();
    copy.lastUpdated = clock.now();
    binding.set(copy);
}
