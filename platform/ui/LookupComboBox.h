#pragma once
// A drop-down list over the rows of a data set, not bound to any field: it shows one field of each row
// and keeps another as its key. The key is a value of its own, so it survives a reload of the list
// (set it before reopening the data set and the matching row shows once the rows are there).
//
//   auto* api = new LookupComboBox(this);
//   api->setListSource(DS_Filtro, "ID_INTEGRACAO_API", "NOME");
//   api->setKeyValue(0);
//   connect(api, &LookupComboBox::picked, this, [this] { ... });
#include "platform/db/DataSource.h"

#include <QComboBox>
#include <QPointer>

namespace korva::ui {

class LookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit LookupComboBox(QWidget* parent = nullptr);

    void setListSource(db::DataSource* source, const QString& keyField, const QString& listField);
    db::DataSource* listSource() const { return m_source; }

    /// The chosen key; null when none was chosen or set.
    QVariant keyValue() const { return m_key; }
    /// Chooses the row with that key (no row shown when the list has none).
    void setKeyValue(const QVariant& key);

signals:
    /// The user chose an entry (the key has been taken over).
    void picked();

private:
    void reload();
    void showKey();

    QPointer<db::DataSource> m_source;
    QString m_keyField;
    QString m_listField;
    QVariantList m_keys;
    QVariant m_key;
};

} // namespace korva::ui
