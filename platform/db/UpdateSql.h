#pragma once

#include <QObject>
#include <QStringList>
#include <array>

namespace korva::db {

class Query;

/// The statements that write one cached change of a query back: ":FIELD" is bound to the record's
/// value, ":OLD_FIELD" to the value as read. A statement that is empty or only comments writes nothing.
class UpdateSql : public QObject {
    Q_OBJECT
public:
    enum class Kind { Modify, Insert, Delete };

    explicit UpdateSql(QObject* parent = nullptr);

    QStringList sql(Kind kind) const { return m_sql[static_cast<int>(kind)]; }
    void setSql(Kind kind, const QStringList& lines) { m_sql[static_cast<int>(kind)] = lines; }
    QStringList modifySql() const { return sql(Kind::Modify); }
    void setModifySql(const QStringList& lines) { setSql(Kind::Modify, lines); }
    QStringList insertSql() const { return sql(Kind::Insert); }
    void setInsertSql(const QStringList& lines) { setSql(Kind::Insert, lines); }
    QStringList deleteSql() const { return sql(Kind::Delete); }
    void setDeleteSql(const QStringList& lines) { setSql(Kind::Delete, lines); }

    /// The query whose update object this is (set by Query::setUpdateObject).
    Query* dataSet() const { return m_dataSet; }
    void setDataSet(Query* query) { m_dataSet = query; }

    /// Runs the statement of `kind` for the data set's current record.
    void apply(Kind kind);

private:
    std::array<QStringList, 3> m_sql;
    Query* m_dataSet = nullptr;
};

} // namespace korva::db
