/*
 * Relays a query's notifications to views as signals and to the two optional callbacks. The source
 * registers itself with its query and unregisters when it is rebound or destroyed. While disabled
 * it drops the query's notify calls and reports Inactive, so re-enabling has to make the views
 * read everything again.
 */
#include "DataSource.h"

namespace korva::db {

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::DataSource(Query* dataSet, QObject* parent) : QObject(parent) {
    setDataSet(dataSet);
}

DataSource::~DataSource() {
    if (m_dataSet)
        m_dataSet->removeDataSource(this);
}

Query* DataSource::dataSet() const {
    return m_dataSet;
}

void DataSource::setDataSet(Query* dataSet) {
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        m_dataSet->removeDataSource(this);
    m_dataSet = dataSet;
    if (dataSet)
        dataSet->addDataSource(this);
    // The new query is already stored and registered here, so listeners that call back read from
    // it, or get Inactive after nullptr.
    notifyStateChanged();
    notifyDataSetChanged();
}

void DataSource::dataSetDestroyed() {
    // Cleared before the signals, so a slot calling state() or dataSet() no longer reaches the
    // dying query.
    m_dataSet = nullptr;
    emit stateChanged(DataSetState::Inactive);
    emit dataSetChanged();
}

bool DataSource::enabled() const {
    return m_enabled;
}

void DataSource::setEnabled(bool enabled) {
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // Views re-read either way: a disabled source shows an inactive data set.
    emit stateChanged(state());
    emit dataSetChanged();
    if (onStateChange)
        onStateChange(*this);
}

DataSetState DataSource::state() const {
    return m_dataSet && m_enabled ? m_dataSet->state() : DataSetState::Inactive;
}

void DataSource::notifyStateChanged() {
    if (!m_enabled)
        return;
    emit stateChanged(state());
    if (onStateChange)
        onStateChange(*this);
}

void DataSource::notifyDataSetChanged() {
    if (!m_enabled)
        return;
    emit dataSetChanged();
    if (onDataChange)
        onDataChange(*this, nullptr);
}

void DataSource::notifyRecordChanged(int row, int fieldIndex) {
    if (!m_enabled)
        return;
    emit recordChanged(row, fieldIndex);
    // Index 2 hands the callback field 2; -1, the whole row, hands it nullptr.
    if (onDataChange)
        onDataChange(*this, fieldIndex >= 0 && m_dataSet ? &m_dataSet->field(fieldIndex) : nullptr);
}

void DataSource::notifyRowsAboutToBeFetched(int count) {
    if (m_enabled)
        emit rowsAboutToBeFetched(count);
}

void DataSource::notifyRowsFetched() {
    if (m_enabled)
        emit rowsFetched();
}

void DataSource::notifyCurrentChanged(int row) {
    if (!m_enabled)
        return;
    emit currentChanged(row);
    if (onDataChange)
        onDataChange(*this, nullptr);
}

} // namespace korva::db
