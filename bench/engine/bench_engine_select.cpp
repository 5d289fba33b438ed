// A million-row select read column by column: QSqlQuery (forward only) on KORVASQLITE against the same loop
// on the SQLite C API. The driver must stay within 1.3 times the raw loop's thread CPU time.

#include "bench/support/Targets.h"
#include "database/EngineApi.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>
#include <limits>
#include <sqlite3.h>

namespace {

constexpr int Rows = 1'000'000;
constexpr int Columns = 10;
const char* const Select =
    "SELECT ID, PESO, VALOR, QUANTIDADE, NOME, CODIGO, OBSERVACAO, DATA_ABATE, DATA_CRIACAO, "
    "SITUACAO FROM KORVA_PEC.BENCH_ROWS";

/// The database every benchmark reads: created once, in a temporary folder.
class Data {
public:
    static Data& instance() {
        static Data data;
        return data;
    }

    QSqlDatabase& db() { return m_db; }
    sqlite3* handle() { return korva::engine::sessionOf(m_db).handle(); }

private:
    Data() {
        korva::engine::registerDriver();
        m_db = QSqlDatabase::addDatabase(korva::engine::DriverName, "bench");
        m_db.setDatabaseName(m_dir.path());
        if (!m_db.open())
            qFatal("%s", qPrintable(m_db.lastError().text()));
        fill();
    }

    void fill() {
        auto& session = korva::engine::sessionOf(m_db);
        session.exec(
            "CREATE TABLE KORVA_PEC.BENCH_ROWS (ID INTEGER PRIMARY KEY, PESO NUMBER(12,3), VALOR NUMBER, "
            "QUANTIDADE INTEGER, NOME VARCHAR2(40), CODIGO VARCHAR2(10), OBSERVACAO VARCHAR2(80), "
            "DATA_ABATE DATE, DATA_CRIACAO DATE, SITUACAO CHAR(1))");
        session.exec("BEGIN");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(handle(), "INSERT INTO KORVA_PEC.BENCH_ROWS VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &insert, nullptr);
        for (int i = 1; i <= Rows; ++i) {
            const QByteArray name = "Pecuarista " + QByteArray::number(i % 5000);
            const QByteArray code = "L" + QByteArray::number(i % 977);
            const QByteArray note = "Lote recebido em boas condicoes, curral " + QByteArray::number(i % 40);
            sqlite3_bind_int64(insert, 1, i);
            sqlite3_bind_double(insert, 2, 250.0 + (i % 1000) / 7.0);
            sqlite3_bind_double(insert, 3, i * 1.25);
            sqlite3_bind_int64(insert, 4, i % 120);
            sqlite3_bind_text(insert, 5, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 6, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 7, note.constData(), int(note.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 8, 45000.0 + i / 400);    // a slaughter day shared by many rows
            sqlite3_bind_double(insert, 9, 45000.0 + i / 1440.0); // a moment of its own per row
            sqlite3_bind_text(insert, 10, i % 3 ? "A" : "F", 1, SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        session.exec("COMMIT");
    }

    QTemporaryDir m_dir;
    QSqlDatabase m_db;
};

/// One pass of the raw loop; returns the rows read.
qint64 rawPass(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, Select, -1, &stmt, nullptr);
    double sum = 0;
    qint64 rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < Columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                sum += double(sqlite3_column_int64(stmt, c));
                break;
            case SQLITE_FLOAT:
                sum += sqlite3_column_double(stmt, c);
                break;
            case SQLITE_TEXT:
                sum += *sqlite3_column_text(stmt, c) + sqlite3_column_bytes(stmt, c);
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(sum);
    return rows;
}

/// One pass of the same loop through QSqlQuery, forward only; returns the rows read.
qint64 driverPass(QSqlDatabase& db) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QString::fromLatin1(Select)))
        return -1;
    double sum = 0;
    qint64 rows = 0;
    while (query.next()) {
        for (int c = 0; c < Columns; ++c) {
            // Touch each value as cheaply as the raw loop touches its column.
            const QVariant value = query.value(c);
            switch (value.metaType().id()) {
            case QMetaType::QString: {
                const auto* text = static_cast<const QString*>(value.constData());
                sum += text->front().unicode() + text->size();
                break;
            }
            case QMetaType::QDateTime:
                sum += static_cast<const QDateTime*>(value.constData())->isValid();
                break;
            default:
                sum += value.toDouble();
            }
        }
        ++rows;
    }
    benchmark::DoNotOptimize(sum);
    return rows;
}

void RawSqliteLoop(benchmark::State& state) {
    sqlite3* db = Data::instance().handle();
    for (auto _ : state) {
        if (rawPass(db) != Rows)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

void DriverForwardOnlyLoop(benchmark::State& state) {
    QSqlDatabase& db = Data::instance().db();
    for (auto _ : state) {
        if (driverPass(db) != Rows)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

/// Both loops in turn, each iteration: the ratio of their best thread CPU times holds up on a machine
/// other programs keep busy, where two separate benchmarks meet different loads.
void DriverToRawRatio(benchmark::State& state) {
    sqlite3* handle = Data::instance().handle();
    QSqlDatabase& db = Data::instance().db();
    double bestRaw = std::numeric_limits<double>::max();
    double bestDriver = std::numeric_limits<double>::max();
    for (auto _ : state) {
        double start = threadCpuMs();
        rawPass(handle);
        bestRaw = std::min(bestRaw, threadCpuMs() - start);
        start = threadCpuMs();
        driverPass(db);
        bestDriver = std::min(bestDriver, threadCpuMs() - start);
    }
    state.counters["raw_ms"] = bestRaw;
    state.counters["driver_ms"] = bestDriver;
    state.counters["ratio"] = bestDriver / bestRaw;
    korva::bench::reportTarget("engine.select.cpu-ratio", bestDriver / bestRaw, "<=1.3");
}

} // namespace

BENCHMARK(RawSqliteLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(DriverForwardOnlyLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(DriverToRawRatio)->Unit(benchmark::kMillisecond)->Iterations(7);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Data::instance();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    korva::bench::printTargets();
    return 0;
}
