#include "UpdateSql.h"

#include "DatabaseError.h"
#include "QueryPrivate.h"

namespace korva::db {

UpdateSql::UpdateSql(QObject* parent) : QObject(parent) {}

void UpdateSql::apply(Kind kind) {
    if (!m_dataSet)
        throw DatabaseError(QStringLiteral("%1: no data set").arg(objectName()));
    Query::Private& d = *m_dataSet->d;
    d.requireActive();
    QVariantList newValues;
    for (int i = 0; i < m_dataSet->fieldCount(); ++i)
        newValues.append(d.currentValue(i));
    const QVariantList oldValues = d.cur < 0 || d.state == DataSetState::Insert
                                       ? QVariantList(newValues.size())
                                       : d.oldValues(d.rows[size_t(d.cur)]);
    // The statements run on the data set's behalf, whoever owns this object.
    QPointer<UpdateSql> keep = d.updateObject;
    d.updateObject = this;
    try {
        d.runUpdate(kind, newValues, oldValues);
    } catch (...) {
        d.updateObject = keep;
        throw;
    }
    d.updateObject = keep;
}

} // namespace korva::db
