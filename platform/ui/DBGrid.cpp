/*
 * Keeps a selected column for the grid, counted over the shown columns from left to right. Each
 * index is a place in the list that visibleColumns() builds anew on every call, so hiding or
 * moving a column changes which column an index means.
 */
#include "platform/ui/DBGrid.h"

#include <QHeaderView>

namespace korva::ui {

DBGrid::DBGrid(QWidget* parent) : GridView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setAutoColumns(true);
    setRowIndicatorVisible(true);
}

std::vector<int> DBGrid::visibleColumns() const {
    std::vector<int> columns;
    for (int visual = 0; visual < horizontalHeader()->count(); ++visual) {
        const int logical = horizontalHeader()->logicalIndex(visual);
        if (!isColumnHidden(logical))
            columns.push_back(logical);
    }
    return columns;
}

int DBGrid::fieldCount() const {
    return int(visibleColumns().size());
}

// Falls back to 0 when there is no current cell or its column is hidden.
int DBGrid::selectedIndex() const {
    const std::vector<int> columns = visibleColumns();
    const auto it = std::find(columns.begin(), columns.end(), currentIndex().column());
    return it == columns.end() ? 0 : int(it - columns.begin());
}

void DBGrid::setSelectedIndex(int index) {
    const std::vector<int> columns = visibleColumns();
    if (index < 0 || std::size_t(index) >= columns.size())
        return;
    // Without a current cell row 0 is tried; the row check below then stops on an empty model.
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    if (row < model()->rowCount())
        setCurrentIndex(model()->index(row, columns[std::size_t(index)]));
}

void DBGrid::advanceSelectedColumn() {
    const int count = fieldCount();
    // With three visible columns the index runs 0, 1, 2, 0.
    if (count > 0)
        setSelectedIndex(selectedIndex() == count - 1 ? 0 : selectedIndex() + 1);
}

void DBGrid::setTitleClickHandler(std::function<void(const QString&)> handler) {
    setHeaderClickHandler(
        [this, handler = std::move(handler)](int column) { handler(gridModel()->column(column).fieldName); });
}

} // namespace korva::ui
