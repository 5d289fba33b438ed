#include "platform/ui/LookupComboBox.h"

#include "platform/db/Field.h"

namespace korva::ui {

namespace {

bool sameKey(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    bool numericA = false, numericB = false;
    const double x = a.toDouble(&numericA), y = b.toDouble(&numericB);
    return numericA && numericB ? x == y : a.toString() == b.toString();
}

} // namespace

LookupComboBox::LookupComboBox(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::activated, this, [this](int index) {
        m_key = m_keys.value(index);
        emit picked();
    });
}

void LookupComboBox::setListSource(db::DataSource* source, const QString& keyField,
                                   const QString& listField) {
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_keyField = keyField;
    m_listField = listField;
    if (source) {
        connect(source, &db::DataSource::dataSetChanged, this, &LookupComboBox::reload);
        connect(source, &db::DataSource::stateChanged, this, &LookupComboBox::reload);
    }
    reload();
}

void LookupComboBox::setKeyValue(const QVariant& key) {
    m_key = key;
    showKey();
}

// The rows are read in place through the data set's random access: the current record stays put.
void LookupComboBox::reload() {
    const QSignalBlocker block(this);
    clear();
    m_keys.clear();
    db::Query* query = m_source && m_source->enabled() ? m_source->dataSet() : nullptr;
    const int key = query && query->active() ? query->fieldIndex(m_keyField) : -1;
    const int list = query && query->active() ? query->fieldIndex(m_listField) : -1;
    if (key >= 0 && list >= 0) {
        for (int row = 0; row < query->rowCount(); ++row) {
            addItem(query->value(row, list).toString());
            m_keys << query->value(row, key);
        }
    }
    showKey();
}

void LookupComboBox::showKey() {
    const QSignalBlocker block(this);
    int found = -1;
    for (int i = 0; i < m_keys.size() && found < 0; ++i)
        if (sameKey(m_keys[i], m_key))
            found = i;
    setCurrentIndex(found);
}

} // namespace korva::ui
