#pragma once
// Connected areas of a 0/1 mask, shared by the steps that prepare a picture for reading.
#include <QtGlobal>

#include <cstdint>
#include <utility>
#include <vector>

namespace platform::detail {

struct Component {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    qint64 count = 0;
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};

// The 8-connected components of a 0/1 mask; `visit` sees every pixel of a component as it is
// found, with the component's index. Two neighbouring pixels of the mask are joined only when
// `joins(i, n)` holds (by default always).
template <typename Visit, typename Joins>
inline std::vector<Component> components(const std::vector<uint8_t>& mask, int w, int h, Visit&& visit, Joins&& joins)
{
    std::vector<Component> out;
    std::vector<uint8_t> seen(mask.size(), 0);
    std::vector<int> stack;
    for (int start = 0; start < w * h; ++start) {
        if (!mask[std::size_t(start)] || seen[std::size_t(start)])
            continue;
        Component c{start % w, start / w, start % w, start / w, 0};
        const int index = int(out.size());
        stack.push_back(start);
        seen[std::size_t(start)] = 1;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            const int x = i % w, y = i / w;
            c.x0 = std::min(c.x0, x), c.x1 = std::max(c.x1, x), c.y0 = std::min(c.y0, y), c.y1 = std::max(c.y1, y);
            ++c.count;
            visit(i, index);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    const int n = ny * w + nx;
                    if (mask[std::size_t(n)] && !seen[std::size_t(n)] && joins(i, n)) {
                        seen[std::size_t(n)] = 1;
                        stack.push_back(n);
                    }
                }
        }
        out.push_back(c);
    }
    return out;
}

template <typename Visit>
inline std::vector<Component> components(const std::vector<uint8_t>& mask, int w, int h, Visit&& visit)
{
    return components(mask, w, h, std::forward<Visit>(visit), [](int, int) { return true; });
}

}  // namespace platform::detail
