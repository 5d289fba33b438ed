// Opening a grid over an open query and painting its first screen, for 10k and 1M rows: the grid
// must do no per-row work on open, so both sizes should cost about the same. Also a scroll to the
// middle and a column filter (one pass over every row).
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/GridView.h"

#include <QApplication>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace korva;

namespace {

// One in-memory table per size, read once into a query; the benchmarks measure only the grid.
struct Rows {
    QSqlDatabase sql;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::Query> query;
    std::unique_ptr<db::DataSource> source;
};

Rows& rows(int count) {
    static std::map<int, Rows> cache;
    Rows& r = cache[count];
    if (r.query)
        return r;
    const QString name = QStringLiteral("bench%1").arg(count);
    r.sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    r.sql.setDatabaseName(QStringLiteral(":memory:"));
    r.sql.open();
    QSqlQuery(r.sql).exec(QStringLiteral("CREATE TABLE LOG AS WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL "
                                         "SELECT I + 1 FROM N WHERE I < %1) "
                                         "SELECT I AS ID, 'Recurso ' || (I % 97) AS NOME, CASE WHEN I % 5 = "
                                         "0 THEN 'Y' ELSE 'N' END AS BROKEN, "
                                         "I * 0.5 AS VALOR, 'mensagem de retorno ' || I AS MENSAGEM FROM N")
                              .arg(count));
    r.database = std::make_unique<db::Database>(name);
    r.database->attach(&r.sql);
    r.query = std::make_unique<db::Query>(name);
    r.query->setSql(QStringLiteral("SELECT ID, NOME, BROKEN, VALOR, MENSAGEM FROM LOG"));
    r.query->open();
    r.source = std::make_unique<db::DataSource>(r.query.get());
    return r;
}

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

void BM_OpenAndPaintFirstScreen(benchmark::State& state) {
    Rows& r = rows(int(state.range(0)));
    for (auto _ : state) {
        auto view = openGrid(r.source.get());
        QPixmap screen = view->grab();
        benchmark::DoNotOptimize(screen);
    }
}
BENCHMARK(BM_OpenAndPaintFirstScreen)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_ScrollToMiddleAndPaint(benchmark::State& state) {
    Rows& r = rows(int(state.range(0)));
    auto view = openGrid(r.source.get());
    view->grab();
    int step = 0;
    for (auto _ : state) {
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2 + (++step % 2) * 40);
        QPixmap screen = view->grab();
        benchmark::DoNotOptimize(screen);
    }
}
BENCHMARK(BM_ScrollToMiddleAndPaint)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_ColumnFilter(benchmark::State& state) {
    Rows& r = rows(int(state.range(0)));
    auto view = openGrid(r.source.get());
    for (auto _ : state) {
        view->setColumnFilter(1, ui::ColumnFilter::contains(QStringLiteral("Recurso 42")));
        benchmark::DoNotOptimize(view->gridModel()->rowCount());
        view->clearFilters();
    }
}
BENCHMARK(BM_ColumnFilter)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
