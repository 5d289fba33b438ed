#pragma once
// A drop-down list filled from a list data set: each row shows its list field and stands for its key
// field. Not bound to a record; the window reads keyValue() and reacts to picked().
//
//   cxApi->setListSource(DS_Filtro, "ID_INTEGRACAO_API", "NOME");
//   connect(cxApi, &LookupComboBox::picked, this, [this] { cxApiClick(); });
//   if (cxApi->keyValue().toInt() > 0) ...
#include "platform/db/DataSource.h"

#include <QComboBox>
#include <QPointer>

namespace korva::ui {

class LookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit LookupComboBox(QWidget* parent = nullptr);

    /// Lists the rows of the source's data set; re-read whenever the data set is reopened.
    void setListSource(db::DataSource* source, const QString& keyField, const QString& listField);
    db::DataSource* listSource() const { return m_source; }
    /// Key of the chosen row; null when none is chosen.
    QVariant keyValue() const;
    /// Chooses the row with that key (compared as text); keeps the key when the list does not hold it
    /// yet, and chooses it once the list is read.
    void setKeyValue(const QVariant& key);

signals:
    /// The user chose an entry (keyValue() is already its key).
    void picked();

private:
    void reload();

    QPointer<db::DataSource> m_source;
    QString m_keyField;
    QString m_listField;
    QVariant m_key;
};

} // namespace korva::ui
