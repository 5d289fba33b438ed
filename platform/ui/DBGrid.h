#pragma once
// The plain data-aware grid: one column per field unless columns are given, a selected column that
// Enter moves to the right (wrapping to the first), title clicks and a read-only switch.
#include "platform/ui/GridView.h"

namespace korva::ui {

class DBGrid : public GridView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    /// Index of the selected column among the visible columns (0-based).
    int selectedIndex() const;
    void setSelectedIndex(int index);
    /// Number of visible columns (the grid's fields).
    int fieldCount() const;
    /// Moves the selected column one to the right; from the last one back to column 0, same row.
    void advanceSelectedColumn();
    /// Runs on a click on a column title with the column's field name.
    void setTitleClickHandler(std::function<void(const QString& fieldName)> handler);

private:
    std::vector<int> visibleColumns() const;
};

} // namespace korva::ui
