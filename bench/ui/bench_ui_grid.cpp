// What a user waits for in a grid over 10k and 1M rows, each from a query opened afresh: the first
// screen (the query reads its first rows only, so both sizes should cost about the same), a move to
// the middle row and one to the last (the rows up to there are read on the way), each until the screen
// is painted; with the rows each read. Also a column filter (one pass over every row).
#include "bench/support/Targets.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/GridView.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>

using namespace korva;

namespace {

// One in-memory table per size, made once.
struct Table {
    QSqlDatabase sql;
    std::unique_ptr<db::Database> database;
};

const QString Select = QStringLiteral("SELECT ID, NOME, BROKEN, VALOR, MENSAGEM FROM LOG");

std::map<int, Table>& tables() {
    static std::map<int, Table> all;
    return all;
}

QString table(int count) {
    std::map<int, Table>& cache = tables();
    const QString name = QStringLiteral("bench%1").arg(count);
    Table& t = cache[count];
    if (t.database)
        return name;
    t.sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    t.sql.setDatabaseName(QStringLiteral(":memory:"));
    t.sql.open();
    QSqlQuery(t.sql).exec(QStringLiteral("CREATE TABLE LOG AS WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL "
                                         "SELECT I + 1 FROM N WHERE I < %1) "
                                         "SELECT I AS ID, 'Recurso ' || (I % 97) AS NOME, CASE WHEN I % 5 = "
                                         "0 THEN 'Y' ELSE 'N' END AS BROKEN, "
                                         "I * 0.5 AS VALOR, 'mensagem de retorno ' || I AS MENSAGEM FROM N")
                              .arg(count));
    t.database = std::make_unique<db::Database>(name);
    t.database->attach(&t.sql);
    return name;
}

/// A query opened afresh, as a window opens it, and its data source.
struct Rows {
    explicit Rows(int count) : query(table(count)), source(&query) {
        query.setSql(Select);
        query.open();
    }
    db::Query query;
    db::DataSource source;
};

std::unique_ptr<ui::GridView> openGrid(db::DataSource* source) {
    auto view = std::make_unique<ui::GridView>();
    view->setColumns(
        {ui::GridColumn::text("c1", "Id", "ID", 60), ui::GridColumn::text("c2", "Nome", "NOME", 120),
         ui::GridColumn::text("c3", "Broken", "BROKEN", 50), ui::GridColumn::text("c4", "Valor", "VALOR", 80),
         ui::GridColumn::memo("c5", "Mensagem", "MENSAGEM", 200)});
    view->setRowColors(QColor(0xD4, 0xD0, 0xC8), Qt::white);
    view->setCustomDraw([](const ui::CellContext& cell, ui::CellStyle& style) {
        if (cell.text(QStringLiteral("BROKEN")) == QLatin1String("Y"))
            style.background = QColor(0xFF, 0xAE, 0xAE);
    });
    view->setRowIndicatorVisible(true);
    view->setDataSource(source);
    view->resize(1024, 700);
    return view;
}

/// Where the user goes once the first screen is painted.
enum class Move { None, Middle, End };

/// Opens the query and its grid, paints the first screen, moves and paints again; returns the rows read.
int userWait(int count, Move move) {
    Rows r(count);
    auto view = openGrid(&r.source);
    QPixmap screen = view->grab();
    if (move == Move::Middle)
        r.query.setRecNo(count / 2);
    else if (move == Move::End)
        r.query.last(); // Ctrl+End
    if (move != Move::None)
        screen = view->grab();
    benchmark::DoNotOptimize(screen);
    return r.query.fetchedRowCount();
}

void BM_UserWait(benchmark::State& state, Move move) {
    const int count = int(state.range(0));
    table(count);
    int read = 0;
    for (auto _ : state)
        read = userWait(count, move);
    state.counters["rows_read"] = read;
}
BENCHMARK_CAPTURE(BM_UserWait, first_screen, Move::None)
    ->Arg(10'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UserWait, to_middle, Move::Middle)
    ->Arg(10'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UserWait, to_end, Move::End)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

/// The first screen over 1M rows against 10k, in turn each iteration: the best thread CPU times' ratio.
void BM_FirstScreenRatio(benchmark::State& state) {
    table(10'000);
    table(1'000'000);
    double best[2] = {1e300, 1e300};
    for (auto _ : state)
        for (int i = 0; i < 2; ++i) {
            const double start = korva::bench::threadCpuMs();
            userWait(i == 0 ? 10'000 : 1'000'000, Move::None);
            best[i] = std::min(best[i], korva::bench::threadCpuMs() - start);
        }
    state.counters["ratio"] = best[1] / best[0];
    korva::bench::reportTarget("ui.grid.first-screen.1m-vs-10k.cpu-ratio", best[1] / best[0], "<=1.5");
}
BENCHMARK(BM_FirstScreenRatio)->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_ColumnFilter(benchmark::State& state) {
    Rows r(int(state.range(0)));
    auto view = openGrid(&r.source);
    for (auto _ : state) {
        view->setColumnFilter(1, ui::ColumnFilter::contains(QStringLiteral("Recurso 42")));
        benchmark::DoNotOptimize(view->gridModel()->rowCount());
        view->clearFilters();
    }
    state.counters["rows_read"] = r.query.fetchedRowCount();
}
BENCHMARK(BM_ColumnFilter)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    korva::bench::printTargets();
    tables().clear(); // the connections go while the application is still there
    return 0;
}
