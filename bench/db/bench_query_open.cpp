// Query::open of a million rows × ten columns against a plain forward-only QSqlQuery loop copying the
// same values. Targets: at most 1.5× the loop's time; peak memory at most twice the raw data size
// (8 bytes per number or date, 2 bytes per character: the values as Qt hands them out). Both on the
// embedded engine and, for the path every other driver takes, on Qt's own SQLite driver.

#include "database/EngineApi.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <array>
#include <benchmark/benchmark.h>

namespace {

constexpr int Rows = 1'000'000;
const QString Select = QStringLiteral("SELECT ID, PESO, VALOR, QUANTIDADE, NOME, CODIGO, OBSERVACAO, "
                                      "DATA_ABATE, DATA_CRIACAO, SITUACAO FROM %1");

const QString EngineTable = QStringLiteral("KORVA_PEC.BENCH_OPEN");
const QString PlainTable = QStringLiteral("BENCH_OPEN");
const QString Fill =
    QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
                   "INSERT INTO %2 SELECT I, 250.0 + (I % 1000) / 7.0, I * 1.25, I % 120, "
                   "'Pecuarista ' || (I % 5000), 'L' || (I % 977), "
                   "'Lote recebido em boas condicoes, curral ' || (I % 40), 45000.0 + I / 400, "
                   "45000.0 + I / 1440.0, CASE WHEN I % 3 THEN 'A' ELSE 'F' END FROM N");

/// The same rows twice: on the embedded engine (which hands Query plain cells) and in a plain SQLite
/// file read through Qt's own driver (the QVariant path every other driver takes).
class Data {
public:
    static Data& instance() {
        static Data data;
        return data;
    }
    QSqlDatabase& engine() { return m_engine; }
    QSqlDatabase& plain() { return m_plain; }

private:
    Data() {
        korva::engine::registerDriver();
        m_engine = QSqlDatabase::addDatabase(korva::engine::DriverName, QStringLiteral("bench"));
        m_engine.setDatabaseName(m_dir.path() + QStringLiteral("/engine"));
        if (!m_engine.open())
            qFatal("%s", qPrintable(m_engine.lastError().text()));
        korva::engine::Session& session = korva::engine::sessionOf(m_engine);
        session.exec(
            "CREATE TABLE KORVA_PEC.BENCH_OPEN (ID INTEGER PRIMARY KEY, PESO NUMBER(12,3), VALOR NUMBER, "
            "QUANTIDADE INTEGER, NOME VARCHAR2(40), CODIGO VARCHAR2(10), OBSERVACAO VARCHAR2(80), "
            "DATA_ABATE DATE, DATA_CRIACAO DATE, SITUACAO CHAR(1))");
        session.exec(Fill.arg(QString::number(Rows), EngineTable));
        m_database.attach(&m_engine);

        // Qt's SQLite driver knows only SQLite's own type names; dates stay day numbers.
        m_plain = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
        m_plain.setDatabaseName(m_dir.path() + QStringLiteral("/plain.db"));
        if (!m_plain.open())
            qFatal("%s", qPrintable(m_plain.lastError().text()));
        QSqlQuery create(m_plain);
        if (!create.exec("CREATE TABLE BENCH_OPEN (ID INTEGER PRIMARY KEY, PESO REAL, VALOR REAL, "
                         "QUANTIDADE INTEGER, NOME TEXT, CODIGO TEXT, OBSERVACAO TEXT, DATA_ABATE REAL, "
                         "DATA_CRIACAO REAL, SITUACAO TEXT)") ||
            !create.exec(Fill.arg(QString::number(Rows), PlainTable)))
            qFatal("%s", qPrintable(create.lastError().text()));
        m_plainDatabase.attach(&m_plain);
    }

    QTemporaryDir m_dir;
    QSqlDatabase m_engine;
    QSqlDatabase m_plain;
    korva::db::Database m_database{QStringLiteral("Bench")};
    korva::db::Database m_plainDatabase{QStringLiteral("Plain")};
};

qint64 statusKb(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
    return 0;
}

/// Forgets the peak so far, so the next VmHWM reading is the peak of what follows.
void resetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

qint64 rawBytes(const QVariant& value) {
    if (value.isNull())
        return 0;
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return 2 * value.toString().size();
    case QMetaType::QByteArray:
        return value.toByteArray().size();
    default:
        return 8;
    }
}

void ForwardOnlyLoop(benchmark::State& state, QSqlDatabase& (Data::*connection)(), const QString& table) {
    QSqlDatabase& db = (Data::instance().*connection)();
    qint64 raw = 0;
    for (auto _ : state) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(Select.arg(table)))
            qFatal("%s", qPrintable(q.lastError().text()));
        std::array<QVariant, 10> row;
        qint64 rows = 0;
        raw = 0;
        while (q.next()) {
            for (int c = 0; c < 10; ++c)
                row[c] = q.value(c);
            benchmark::DoNotOptimize(row);
            if (rows++ < 1000) // every row has the same shape: sample the sizes
                for (const QVariant& v : row)
                    raw += rawBytes(v);
        }
        raw = raw * rows / 1000;
    }
    state.counters["raw_MB"] = double(raw) / (1 << 20);
}

void QueryOpen(benchmark::State& state, const QString& database, const QString& table) {
    Data::instance();
    qint64 peakKb = 0;
    for (auto _ : state) {
        korva::db::Query q(database);
        q.setSql(Select.arg(table));
        resetPeak();
        const qint64 before = statusKb("VmRSS:");
        q.open();
        if (q.recordCount() != Rows) // open() reads the first rows only; this reads the rest
            qFatal("read %d rows", q.recordCount());
        peakKb = std::max(peakKb, statusKb("VmHWM:") - before);
        state.PauseTiming();
        q.close();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = double(peakKb) / 1024;
}

BENCHMARK_CAPTURE(ForwardOnlyLoop, engine, &Data::engine, EngineTable)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(QueryOpen, engine, QStringLiteral("Bench"), EngineTable)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(ForwardOnlyLoop, qt_sqlite, &Data::plain, PlainTable)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(QueryOpen, qt_sqlite, QStringLiteral("Plain"), PlainTable)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
