// Query::open of a million rows × ten columns against a plain forward-only QSqlQuery loop copying the
// same values. Targets: at most 1.5× the loop's time; peak memory at most twice the raw data size
// (8 bytes per number or date, 2 bytes per character: the values as Qt hands them out).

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
const QString Select =
    QStringLiteral("SELECT ID, PESO, VALOR, QUANTIDADE, NOME, CODIGO, OBSERVACAO, DATA_ABATE, "
                   "DATA_CRIACAO, SITUACAO FROM KORVA_PEC.BENCH_OPEN");

class Data {
public:
    static Data& instance() {
        static Data data;
        return data;
    }
    QSqlDatabase& db() { return m_db; }

private:
    Data() {
        korva::engine::registerDriver();
        m_db = QSqlDatabase::addDatabase(korva::engine::DriverName, QStringLiteral("bench"));
        m_db.setDatabaseName(m_dir.path());
        if (!m_db.open())
            qFatal("%s", qPrintable(m_db.lastError().text()));
        korva::engine::Session& session = korva::engine::sessionOf(m_db);
        session.exec(
            "CREATE TABLE KORVA_PEC.BENCH_OPEN (ID INTEGER PRIMARY KEY, PESO NUMBER(12,3), VALOR NUMBER, "
            "QUANTIDADE INTEGER, NOME VARCHAR2(40), CODIGO VARCHAR2(10), OBSERVACAO VARCHAR2(80), "
            "DATA_ABATE DATE, DATA_CRIACAO DATE, SITUACAO CHAR(1))");
        session.exec(
            QStringLiteral(
                "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
                "INSERT INTO KORVA_PEC.BENCH_OPEN SELECT I, 250.0 + (I % 1000) / 7.0, I * 1.25, I % 120, "
                "'Pecuarista ' || (I % 5000), 'L' || (I % 977), "
                "'Lote recebido em boas condicoes, curral ' || (I % 40), 45000.0 + I / 400, "
                "45000.0 + I / 1440.0, CASE WHEN I % 3 THEN 'A' ELSE 'F' END FROM N")
                .arg(Rows));
        m_database.attach(&m_db);
    }

    QTemporaryDir m_dir;
    QSqlDatabase m_db;
    korva::db::Database m_database{QStringLiteral("Bench")};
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

void ForwardOnlyLoop(benchmark::State& state) {
    QSqlDatabase& db = Data::instance().db();
    qint64 raw = 0;
    for (auto _ : state) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(Select))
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
BENCHMARK(ForwardOnlyLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

void QueryOpen(benchmark::State& state) {
    Data::instance();
    qint64 peakKb = 0;
    for (auto _ : state) {
        korva::db::Query q(QStringLiteral("Bench"));
        q.setSql(Select);
        resetPeak();
        const qint64 before = statusKb("VmRSS:");
        q.open();
        peakKb = std::max(peakKb, statusKb("VmHWM:") - before);
        if (q.recordCount() != Rows)
            qFatal("read %d rows", q.recordCount());
        state.PauseTiming();
        q.close();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = double(peakKb) / 1024;
}
BENCHMARK(QueryOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
