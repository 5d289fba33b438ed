/*
 * Converts between master positions and view rows using a sorted list of opened blocks, each
 * knowing how many rows are opened above it. Opening or closing a block renumbers those after it,
 * which keeps both lookups a binary search.
 */
#include "platform/ui/DetailLayout.h"

#include <algorithm>

namespace korva::ui {

int DetailLayout::extraRows() const {
    return m_blocks.empty() ? 0 : m_blocks.back().before + m_blocks.back().extra;
}

std::vector<DetailLayout::Block>::const_iterator DetailLayout::find(int position) const {
    return std::lower_bound(m_blocks.begin(), m_blocks.end(), position,
                            [](const Block& b, int p) { return b.position < p; });
}

int DetailLayout::extraOf(int position) const {
    const auto it = find(position);
    return it != m_blocks.end() && it->position == position ? it->extra : 0;
}

// With 3 rows opened beneath position 2 and 2 beneath position 5, position 5 sits at view row 5 +
// 0 + 3 = 8.
int DetailLayout::viewRow(int position) const {
    const auto it = find(position);
    if (it == m_blocks.begin())
        return position;
    const Block& previous = *(it - 1);
    return position + previous.before + previous.extra;
}

DetailLayout::Place DetailLayout::locate(int viewRow) const {
    // The last block whose master row is at or above the view row.
    const auto after = std::upper_bound(m_blocks.begin(), m_blocks.end(), viewRow,
                                        [](int v, const Block& b) { return v < b.position + b.before; });
    if (after == m_blocks.begin())
        return {viewRow, -1};
    const Block& block = *(after - 1);
    const int start = block.position + block.before;
    // In that example view row 4 is 2 below its master, giving position 2, offset 1; view row 7
    // lies past the block and gives position 7 - 0 - 3 = 4.
    if (viewRow - start <= block.extra)
        return {block.position, viewRow - start - 1};
    return {viewRow - block.before - block.extra, -1};
}

void DetailLayout::open(int position, int extra) {
    auto it = m_blocks.begin() + (find(position) - m_blocks.cbegin());
    if (it != m_blocks.end() && it->position == position)
        it->extra = extra;
    else
        it = m_blocks.insert(it, {position, extra, 0});
    renumber(std::size_t(it - m_blocks.begin()));
}

void DetailLayout::close(int position) {
    const auto it = find(position);
    if (it == m_blocks.end() || it->position != position)
        return;
    const auto at = std::size_t(it - m_blocks.cbegin());
    m_blocks.erase(it);
    // The index now names the block that followed the erased one; earlier blocks keep their
    // totals.
    renumber(at);
}

void DetailLayout::renumber(std::size_t from) {
    for (std::size_t i = from; i < m_blocks.size(); ++i)
        m_blocks[i].before = i == 0 ? 0 : m_blocks[i - 1].before + m_blocks[i - 1].extra;
}

} // namespace korva::ui
