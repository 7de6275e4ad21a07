#include <utility>
#include <vector>

#include "host/Host.h"

namespace host {

void ValueGrid::KeepRows(const std::vector<long>& order) {
    const size_t rows = oids_.size();
    const size_t width = static_cast<size_t>(columns_);
    // A whole permutation: the rows kept first, in their new order, then the others.
    std::vector<long> from(order.begin(), order.end());
    std::vector<char> kept(rows, 0);
    for (long r : order) kept.at(static_cast<size_t>(r)) = 1;
    for (size_t r = 0; r < rows; ++r)
        if (!kept[r]) from.push_back(static_cast<long>(r));

    // Row i of the result is row from[i]: each cycle of the permutation is followed once,
    // with one row held aside.
    std::vector<char> placed(rows, 0);
    std::vector<Variant> held(width);
    for (size_t start = 0; start < rows; ++start) {
        if (placed[start] || static_cast<size_t>(from[start]) == start) continue;
        std::string heldOid = std::move(oids_[start]);
        for (size_t c = 0; c < width; ++c) held[c] = std::move(cells_[start * width + c]);
        size_t at = start;
        for (;;) {
            const size_t next = static_cast<size_t>(from[at]);
            placed[at] = 1;
            if (next == start) {
                oids_[at] = std::move(heldOid);
                for (size_t c = 0; c < width; ++c) cells_[at * width + c] = std::move(held[c]);
                break;
            }
            oids_[at] = std::move(oids_[next]);
            for (size_t c = 0; c < width; ++c)
                cells_[at * width + c] = std::move(cells_[next * width + c]);
            at = next;
        }
    }
    oids_.resize(order.size());
    cells_.resize(order.size() * width);
}

}  // namespace host
