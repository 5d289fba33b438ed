#pragma once

#include "Query.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace korva::db {

class Field;

/// Binds one data set to any number of views and data-aware controls.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    explicit DataSource(Query* dataSet, QObject* parent = nullptr);
    ~DataSource() override;

    Query* dataSet() const;
    void setDataSet(Query* dataSet);
    /// A disabled source tells its views nothing (and they show no data).
    bool enabled() const;
    void setEnabled(bool enabled);
    /// State of the data set; Inactive when none or disabled.
    DataSetState state() const;

    /// The data set changed state (Inactive, Browse, Edit, Insert).
    std::function<void(DataSource&)> onStateChange;
    /// The current record changed: a field (field set) or the whole record or position (nullptr).
    std::function<void(DataSource&, Field*)> onDataChange;

    /// Called by the data set.
    void notifyStateChanged();
    void notifyDataSetChanged();
    void notifyRecordChanged(int row, int fieldIndex);
    void notifyCurrentChanged(int row);
    void notifyRowsAboutToBeFetched(int count);
    void notifyRowsFetched();
    /// The data set is being destroyed: forget it, telling only the views.
    void dataSetDestroyed();

signals:
    void stateChanged(korva::db::DataSetState state);
    /// Rows were read, added, removed or restored: views re-read everything.
    void dataSetChanged();
    /// Values of one row changed; fieldIndex -1 for the whole row.
    void recordChanged(int row, int fieldIndex);
    /// `count` rows were read and are about to be added at the end; the rows before them stay.
    void rowsAboutToBeFetched(int count);
    /// The rows announced by rowsAboutToBeFetched were added.
    void rowsFetched();
    /// The current record moved to `row` (0-based, -1 when none).
    void currentChanged(int row);

private:
    QPointer<Query> m_dataSet;
    bool m_enabled = true;
};

} // namespace korva::db
