#include "platform/ui/LookupComboBox.h"

#include "platform/ui/ValueText.h"

namespace korva::ui {

LookupComboBox::LookupComboBox(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::activated, this, [this](int index) {
        m_key = itemData(index);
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

QVariant LookupComboBox::keyValue() const {
    return m_key;
}

void LookupComboBox::setKeyValue(const QVariant& key) {
    m_key = key;
    int found = -1;
    for (int i = 0; i < count() && found < 0 && !key.isNull(); ++i)
        if (valueText(itemData(i)) == valueText(key))
            found = i;
    const QSignalBlocker block(this);
    setCurrentIndex(found);
}

void LookupComboBox::reload() {
    const QSignalBlocker block(this);
    clear();
    const db::Query* query = m_source && m_source->enabled() ? m_source->dataSet() : nullptr;
    const int key = query && query->active() ? query->fieldIndex(m_keyField) : -1;
    const int list = query && query->active() ? query->fieldIndex(m_listField) : -1;
    for (int row = 0; key >= 0 && list >= 0 && row < query->rowCount(); ++row)
        addItem(valueText(query->value(row, list)), query->value(row, key));
    setKeyValue(m_key);
}

} // namespace korva::ui
