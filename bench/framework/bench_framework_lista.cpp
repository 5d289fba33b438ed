// Opening a list window and painting its first screen over 10 thousand and a million rows.
//
// BM_AbreLista is the whole user-visible cost: the window is created and shown (its show reads the
// rights and opens the list query, which reads the first rows only) and the first screen is painted.
// BM_PintaLista is the window's own share: the same, with the list query already open, so that what
// grows with the rows in the window and its grid shows by itself.
#include "framework/C_EntryGrid5.h"

#include "bench/support/Targets.h"
#include "database/DatabaseFolder.h"
#include "platform/db/Database.h"
#include "platform/ui/GridView.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

/// An embedded database with `rows` items, generated in one statement.
class Banco {
public:
    explicit Banco(int rows) {
        korva::engine::createDatabase(m_dir.path(), false, true);
        m_connection = std::make_unique<korva::engine::Connection>(m_dir.path(), QStringLiteral("BENCH"));
        auto& s = m_connection->session();
        s.exec(QStringLiteral("CREATE TABLE KORVA.ITEM (ID NUMBER PRIMARY KEY, NOME VARCHAR2(40), DATA DATE, "
                              "VALOR NUMBER)"));
        s.exec(
            QStringLiteral("INSERT INTO KORVA.ITEM WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 "
                           "FROM N WHERE I < ?) SELECT I, 'Item ' || I, 45291 + I % 3650, I * 10 FROM N"),
            {rows});
    }
    QSqlDatabase& db() { return m_connection->db(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<korva::engine::Connection> m_connection;
};

korva::db::Database& dataBase() {
    static korva::db::Database database(QStringLiteral("Data_Base"));
    return database;
}

/// Attaches "Data_Base" to the database of that size, built once.
std::map<int, std::unique_ptr<Banco>>& bancos() {
    static std::map<int, std::unique_ptr<Banco>> todos;
    return todos;
}

void usa(int rows) {
    auto& banco = bancos()[rows];
    if (!banco)
        banco = std::make_unique<Banco>(rows);
    dataBase().detach();
    dataBase().attach(&banco->db());
}

class TF_ListaBench : public TF_EntryGrid5 {
public:
    TF_ListaBench() {
        MainTable->setSql(QStringList{"SELECT * FROM (SELECT ID, NOME, DATA, VALOR FROM KORVA.ITEM) ITENS",
                                      "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY ID"});
        auto* visao = new korva::ui::GridView(this);
        visao->setObjectName(QStringLiteral("view_Itens"));
        visao->setColumns({korva::ui::GridColumn::text("c1", "Código", "ID", 60),
                           korva::ui::GridColumn::text("c2", "Nome", "NOME", 200),
                           korva::ui::GridColumn::text("c3", "Data", "DATA", 90),
                           korva::ui::GridColumn::text("c4", "Valor", "VALOR", 90)});
        visao->setDataSource(DS_MainTable);
        formLayout()->addWidget(visao, 1);
        cxGridTV = visao;
        resize(800, 600);
    }
};

/// Shows the window and paints its first screen.
void abreEPinta(TF_EntryGrid5& lista) {
    lista.show();
    const QPixmap tela = lista.grab();
    benchmark::DoNotOptimize(tela.cacheKey());
}

void BM_AbreLista(benchmark::State& state) {
    usa(int(state.range(0)));
    for (auto _ : state) {
        auto lista = korva::framework::makeForm<TF_ListaBench>();
        abreEPinta(*lista);
    }
}

void BM_PintaLista(benchmark::State& state) {
    usa(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto lista = korva::framework::makeForm<TF_ListaBench>();
        lista->MainTable->open();
        state.ResumeTiming();
        abreEPinta(*lista);
        state.PauseTiming();
        lista.reset();
        state.ResumeTiming();
    }
}

/// The whole opening over a million rows against 10 thousand, in turn each iteration: the ratio of the
/// best thread CPU times.
void BM_AbreListaRazao(benchmark::State& state) {
    double melhor[2] = {1e300, 1e300};
    for (auto _ : state)
        for (int i = 0; i < 2; ++i) {
            usa(i == 0 ? 10000 : 1000000);
            const double inicio = korva::bench::threadCpuMs();
            auto lista = korva::framework::makeForm<TF_ListaBench>();
            abreEPinta(*lista);
            lista.reset();
            melhor[i] = std::min(melhor[i], korva::bench::threadCpuMs() - inicio);
        }
    state.counters["razao"] = melhor[1] / melhor[0];
    korva::bench::reportTarget("framework.list-open.1m-vs-10k.cpu-ratio", melhor[1] / melhor[0], "<=1.5");
}

} // namespace

BENCHMARK(BM_AbreLista)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PintaLista)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AbreListaRazao)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    korva::engine::registerDriver();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    korva::bench::printTargets();
    // The connections go while the application and the driver are still there.
    dataBase().detach();
    bancos().clear();
    return 0;
}
