// Query::open of 1,000 to 1,000,000 rows × ten columns against a plain forward-only QSqlQuery loop
// copying the same values. Targets at every size, on the embedded engine: at most 1.5× the loop's
// thread CPU time, and a peak memory of at most twice the raw data (the values' UTF-8 bytes, 8 bytes
// per number or date). Also measured on Qt's own SQLite driver, the QVariant path every other driver
// takes. Memory is
// what is resident: address space reserved for rows to come costs nothing until they come.

#include "bench/support/Targets.h"
#include "database/EngineApi.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <limits>
#include <malloc.h>
#include <string>

namespace {

constexpr std::array<int, 4> Sizes = {1'000, 10'000, 100'000, 1'000'000};
const QString Select = QStringLiteral("SELECT ID, PESO, VALOR, QUANTIDADE, NOME, CODIGO, OBSERVACAO, "
                                      "DATA_ABATE, DATA_CRIACAO, SITUACAO FROM %1");
const QString Fill =
    QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
                   "INSERT INTO %2 SELECT I, 250.0 + (I % 1000) / 7.0, I * 1.25, I % 120, "
                   "'Pecuarista ' || (I % 5000), 'L' || (I % 977), "
                   "'Lote recebido em boas condicoes, curral ' || (I % 40), 45000.0 + I / 400, "
                   "45000.0 + I / 1440.0, CASE WHEN I % 3 THEN 'A' ELSE 'F' END FROM N");

/// One side of the comparison: a connection and the name its tables go by.
struct Side {
    const char* name;
    QSqlDatabase db;
    QString database; ///< the db::Database attached to it
    QString schema;   ///< prefix of its tables

    QString table(int rows) const { return schema + QStringLiteral("BENCH_OPEN_%1").arg(rows); }
};

/// The same rows twice: on the embedded engine (which hands Query plain cells) and in a plain SQLite
/// file read through Qt's own driver (the QVariant path every other driver takes).
class Data {
public:
    static Data& instance() {
        static Data data;
        return data;
    }
    Side& engine() { return m_engine; }
    Side& plain() { return m_plain; }

private:
    Data() {
        korva::engine::registerDriver();
        m_engine.db = QSqlDatabase::addDatabase(korva::engine::DriverName, QStringLiteral("bench"));
        m_engine.db.setDatabaseName(m_dir.path() + QStringLiteral("/engine"));
        if (!m_engine.db.open())
            qFatal("%s", qPrintable(m_engine.db.lastError().text()));
        korva::engine::Session& session = korva::engine::sessionOf(m_engine.db);
        for (int rows : Sizes) {
            session.exec("CREATE TABLE " + m_engine.table(rows) +
                         " (ID INTEGER PRIMARY KEY, PESO NUMBER(12,3), VALOR NUMBER, QUANTIDADE INTEGER, "
                         "NOME VARCHAR2(40), CODIGO VARCHAR2(10), OBSERVACAO VARCHAR2(80), DATA_ABATE DATE, "
                         "DATA_CRIACAO DATE, SITUACAO CHAR(1))");
            session.exec(Fill.arg(QString::number(rows), m_engine.table(rows)));
        }
        m_engineDatabase.attach(&m_engine.db);

        // Qt's SQLite driver knows only SQLite's own type names; dates stay day numbers.
        m_plain.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
        m_plain.db.setDatabaseName(m_dir.path() + QStringLiteral("/plain.db"));
        if (!m_plain.db.open())
            qFatal("%s", qPrintable(m_plain.db.lastError().text()));
        QSqlQuery create(m_plain.db);
        for (int rows : Sizes)
            if (!create.exec(
                    "CREATE TABLE " + m_plain.table(rows) +
                    " (ID INTEGER PRIMARY KEY, PESO REAL, VALOR REAL, QUANTIDADE INTEGER, NOME TEXT, "
                    "CODIGO TEXT, OBSERVACAO TEXT, DATA_ABATE REAL, DATA_CRIACAO REAL, SITUACAO TEXT)") ||
                !create.exec(Fill.arg(QString::number(rows), m_plain.table(rows))))
                qFatal("%s", qPrintable(create.lastError().text()));
        m_plainDatabase.attach(&m_plain.db);
    }

    QTemporaryDir m_dir;
    Side m_engine{"engine", {}, QStringLiteral("Bench"), QStringLiteral("KORVA_PEC.")};
    Side m_plain{"qt_sqlite", {}, QStringLiteral("Plain"), QString()};
    korva::db::Database m_engineDatabase{QStringLiteral("Bench")};
    korva::db::Database m_plainDatabase{QStringLiteral("Plain")};
};

qint64 rawBytes(const QVariant& value) {
    if (value.isNull())
        return 0;
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString().toUtf8().size();
    case QMetaType::QByteArray:
        return value.toByteArray().size();
    default:
        return 8;
    }
}

/// The plain loop: every value of every row copied out of a forward-only QSqlQuery; returns the rows.
qint64 loopPass(const Side& side, int rows) {
    QSqlQuery q(side.db);
    q.setForwardOnly(true);
    if (!q.exec(Select.arg(side.table(rows))))
        qFatal("%s", qPrintable(q.lastError().text()));
    std::array<QVariant, 10> row;
    qint64 read = 0;
    while (q.next()) {
        for (int c = 0; c < 10; ++c)
            row[c] = q.value(c);
        benchmark::DoNotOptimize(row);
        ++read;
    }
    return read;
}

/// The data's raw size: UTF-8 bytes of each text, 8 bytes per number or date.
qint64 rawSize(const Side& side, int rows) {
    QSqlQuery q(side.db);
    q.setForwardOnly(true);
    if (!q.exec(Select.arg(side.table(rows))))
        qFatal("%s", qPrintable(q.lastError().text()));
    qint64 raw = 0;
    while (q.next())
        for (int c = 0; c < 10; ++c)
            raw += rawBytes(q.value(c));
    return raw;
}

/// Query::open and every row read; returns the rows.
qint64 openPass(const Side& side, int rows) {
    korva::db::Query q(side.database);
    q.setSql(Select.arg(side.table(rows)));
    q.open();
    return q.recordCount(); // open() reads the first rows only; this reads the rest
}

qint64 statusKb(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/status");
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
    qFatal("no %s in /proc/self/status", key);
}

/// The peak resident memory of opening the query and reading every row, over what was resident before.
/// Freed heap memory goes back to the system first, so that reusing it counts as it would in a fresh
/// process; the peak (VmHWM) is reset to the resident size at the start.
qint64 openPeak(const Side& side, int rows) {
    korva::db::Query q(side.database);
    q.setSql(Select.arg(side.table(rows)));
    malloc_trim(0);
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1)
        qFatal("cannot reset the peak through /proc/self/clear_refs");
    refs.close();
    const qint64 beforeKb = statusKb("VmRSS:");
    q.open();
    if (q.recordCount() != rows)
        qFatal("read %d rows of %d", q.recordCount(), rows);
    return (statusKb("VmHWM:") - beforeKb) * 1024;
}

/// Both passes in turn each iteration: the ratio of their best thread CPU times holds up on a machine
/// other programs keep busy. Then the memory of one more open against the raw data.
void OpenAgainstLoop(benchmark::State& state, Side& (Data::*pick)()) {
    const Side& side = (Data::instance().*pick)();
    const int rows = int(state.range(0));
    double bestLoop = std::numeric_limits<double>::max();
    double bestOpen = std::numeric_limits<double>::max();
    for (auto _ : state) {
        double start = korva::bench::threadCpuMs();
        if (loopPass(side, rows) != rows)
            state.SkipWithError("the loop read a wrong number of rows");
        bestLoop = std::min(bestLoop, korva::bench::threadCpuMs() - start);
        start = korva::bench::threadCpuMs();
        if (openPass(side, rows) != rows)
            state.SkipWithError("Query read a wrong number of rows");
        bestOpen = std::min(bestOpen, korva::bench::threadCpuMs() - start);
    }
    const double raw = double(rawSize(side, rows));
    const double peak = double(openPeak(side, rows));
    state.counters["loop_ms"] = bestLoop;
    state.counters["open_ms"] = bestOpen;
    state.counters["time_ratio"] = bestOpen / bestLoop;
    state.counters["raw_MB"] = raw / (1 << 20);
    state.counters["peak_MB"] = peak / (1 << 20);
    state.counters["memory_ratio"] = peak / raw;
    // The targets hold on the embedded engine, the system's own; Qt's SQLite driver shows what the
    // QVariant path of any other driver costs, beside them in the counters.
    if (&side == &Data::instance().engine()) {
        const std::string name = "db.open." + std::to_string(rows);
        korva::bench::reportTarget(name + ".cpu-ratio", bestOpen / bestLoop, "<=1.5");
        korva::bench::reportTarget(name + ".memory-ratio", peak / raw, "<=2");
    }
}

/// Fewer passes for the bigger sizes: each one reads more rows.
int iterations(int rows) {
    return std::max(3, 200'000 / rows);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int rows : Sizes) {
        for (auto [name, pick] : {std::pair{"OpenAgainstLoop/engine", &Data::engine},
                                  std::pair{"OpenAgainstLoop/qt_sqlite", &Data::plain}}) {
            auto* b = benchmark::RegisterBenchmark(name, OpenAgainstLoop, pick);
            b->Unit(benchmark::kMillisecond)->Arg(rows)->Iterations(iterations(rows));
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    korva::bench::printTargets();
    return 0;
}
