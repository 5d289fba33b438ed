#pragma once
// Where the rows opened beneath their master rows sit among the view rows. Only the opened master rows
// are kept (sorted by position, with the rows opened before each), so a view of a million rows with a
// few opened ones maps a view row in O(log opened) and costs nothing while none is open.
#include <vector>

namespace korva::ui {

class DetailLayout {
public:
    /// A view row: the master row at `position` (`offset` -1) or the `offset`-th row opened beneath it.
    struct Place {
        int position;
        int offset;
    };

    void clear() { m_blocks.clear(); }
    bool empty() const { return m_blocks.empty(); }
    /// Rows opened beneath all master rows together.
    int extraRows() const;
    /// Rows opened beneath the master row at `position` (0 when closed).
    int extraOf(int position) const;
    /// View row of the master row at `position`.
    int viewRow(int position) const;
    Place locate(int viewRow) const;
    /// Opens `extra` rows beneath the master row at `position` (replacing what it had).
    void open(int position, int extra);
    void close(int position);

private:
    struct Block {
        int position;
        int extra;
        int before; ///< rows opened above this block
    };
    std::vector<Block>::const_iterator find(int position) const;
    void renumber(std::size_t from);

    std::vector<Block> m_blocks;
};

} // namespace korva::ui
