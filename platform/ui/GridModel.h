#pragma once
// A table model that reads a data set in place: no copy of the rows. Filtering and sorting build one
// vector of data-row numbers in a single pass; without them the view rows are the data rows.
#include "platform/db/DataSource.h"
#include "platform/ui/GridColumn.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

#include <optional>
#include <vector>

namespace korva::ui {

/// A per-column filter: one of a set of display texts, or a text contained (case-insensitive).
struct ColumnFilter {
    enum class Kind { None, Values, Contains };
    Kind kind = Kind::None;
    QStringList values;
    QString text;

    static ColumnFilter anyOf(QStringList values) { return {Kind::Values, std::move(values), {}}; }
    static ColumnFilter contains(QString text) { return {Kind::Contains, {}, std::move(text)}; }
    bool matches(const QString& display) const;
};

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return m_source; }
    /// The data set behind the data source (null when none or closed data sources).
    db::Query* query() const;

    void setColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn>& columns() const { return m_columns; }
    GridColumn& column(int index) { return m_columns[std::size_t(index)]; }
    /// Index of the column of that name or field name; -1 when none.
    int columnIndex(const QString& nameOrField) const;
    /// Creates one column per field at each open (a data-aware grid without column definitions).
    void setAutoColumns(bool automatic);
    bool autoColumns() const { return m_autoColumns; }
    /// Field index of a column in the open data set; -1 when the field is missing.
    int fieldIndex(int column) const;

    /// The style cells are painted with, which the background and foreground roles answer (a view
    /// sets it; none leaves those roles empty).
    void setCellStyle(std::function<CellStyle(const QModelIndex&)> styleOf) {
        m_styleOf = std::move(styleOf);
    }
    /// Off while the view paints a cell: its delegate applies the style itself, computed once.
    void setStyleRolesEnabled(bool enabled) { m_styleRoles = enabled; }

    /// No editing through the model except check boxes of editable columns when set.
    void setReadOnly(bool readOnly);
    bool readOnly() const { return m_readOnly; }

    // --- rows
    /// Data row (0-based row of the data set) shown at a view row.
    int dataRow(int viewRow) const;
    /// View row of a data row; -1 when it is filtered out.
    int viewRow(int dataRow) const;
    /// Data rows in display order, after filters, sort and the detail restriction (reads every row).
    std::vector<int> visibleRows() const;
    /// Reads every row of the data set; the rows shown grow to all of them.
    void fetchAll() const;
    bool isMapped() const { return m_mapped; }

    // --- values
    QVariant value(int dataRow, int column) const;
    /// The text a cell shows: dates and numbers through the format settings, memo on one line.
    QString displayText(int dataRow, int column) const;
    bool isChecked(int dataRow, int column) const;
    /// Writes a cell through the data set (moves to the row, edits, assigns, posts).
    void writeValue(int dataRow, int column, const QVariant& value);

    // --- filtering, sorting, detail restriction
    void setColumnFilter(int column, const ColumnFilter& filter);
    ColumnFilter columnFilter(int column) const;
    void clearFilters();
    /// A filter on whole rows beside the column filters (a search, a chosen period), kept under its
    /// name until replaced; an empty function removes it. clearFilters() leaves it.
    void setRowFilter(const QString& name, std::function<bool(int dataRow)> accepts);
    bool hasFilters() const;
    /// Whether a data row passes every column filter.
    bool passesFilters(int dataRow) const;
    /// Distinct display texts of a column over the unfiltered rows, sorted, at most `limit`.
    QStringList distinctTexts(int column, int limit = 500) const;
    void sortBy(int column, Qt::SortOrder order);
    void clearSort();
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    /// Shows only the rows whose `field` equals `key` (a detail level); a null key shows none.
    void restrictTo(const QString& field, const QVariant& key);
    void clearRestriction();
    /// Data rows whose restriction field equals `key`, from an index built once per data change.
    const std::vector<int>& rowsWithKey(const QVariant& key) const;

    // --- QAbstractTableModel
    /// Unfiltered and unsorted, the rows the data set has read so far; the view reads on as it scrolls.
    int rowCount(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    /// Rows were re-read, filtered or sorted: the view rows changed.
    void rowsRebuilt();

private:
    void onDataSetChanged();
    void onRecordChanged(int row, int fieldIndex);
    void onRowsAboutToBeFetched(int count);
    void onRowsFetched();
    void resolveFields();
    void rebuild(bool announce = true);
    void buildKeyIndex() const;

    QPointer<db::DataSource> m_source;
    std::vector<GridColumn> m_columns;
    std::function<CellStyle(const QModelIndex&)> m_styleOf;
    bool m_styleRoles = true;
    std::vector<int> m_fieldIndexes;
    std::vector<ColumnFilter> m_filters;
    std::vector<std::pair<QString, std::function<bool(int)>>> m_rowFilters;
    bool m_autoColumns = false;
    bool m_readOnly = false;
    bool m_mapped = false;
    bool m_inserting = false; ///< between rowsAboutToBeFetched and rowsFetched
    std::vector<int> m_rows;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_restrictField;
    std::optional<QVariant> m_restrictKey;
    mutable QHash<QString, std::vector<int>> m_keyIndex;
    mutable bool m_keyIndexValid = false;
};

} // namespace korva::ui
