#pragma once
// Reading an enumeration back from the text it is stored or sent as.
#include <QString>
#include <array>
#include <cstddef>
#include <optional>

// The case of `all` whose text (`textOf`) equals `raw` exactly, case and blanks included.
template <typename E, std::size_t N, typename TextFn>
std::optional<E> caseWithText(const std::array<E, N>& all, const QString& raw, TextFn textOf)
{
    for (E value : all) {
        if (textOf(value) == raw)
            return value;
    }
    return std::nullopt;
}
