// The multi-select search dialog driven offscreen over an embedded database.
#include "BaseTeste.h"

#include "framework/C_PesquisaGlobal5Report.h"
#include "platform/app/Application.h"
#include "platform/db/Query.h"
#include "platform/ui/GridView.h"
#include "tests/support/MessageBoxAnswerer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using korva::test::MessageBoxAnswerer;
using korva::test::whenModalOpens;

namespace {

// Three active APIs (1, 3, 5) and two inactive ones (2, 4).
const QString kComSel = QStringLiteral(
    "select 0 SEL, ID_INTEGRACAO_API, NOME from KORVA_MAT.INTEGRACAO_API order by ID_INTEGRACAO_API");
const QString kComAtivo =
    QStringLiteral("select ID_INTEGRACAO_API, NOME, DECODE(ID_INTEGRACAO_API, 2, 0, 4, 0, 1) "
                   "ATIVO from KORVA_MAT.INTEGRACAO_API order by ID_INTEGRACAO_API");

QStringList ids(korva::db::Query& q) {
    QStringList valores;
    for (int linha = 0; linha < q.rowCount(); ++linha)
        valores << q.value(linha, q.fieldIndex("ID_INTEGRACAO_API")).toString();
    return valores;
}

void marcaLinha(korva::ui::GridView* grade, int linhaDaVisao) {
    grade->model()->setData(grade->model()->index(linhaDaVisao, TF_PesquisaGlobal5Report::ColunaSelecao),
                            Qt::Checked, Qt::CheckStateRole);
}

} // namespace

class TstPesquisaMultipla : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void variasLinhasMarcadas();
    void umaLinhaDevolveTodosOsCampos();
    void marcacao_data();
    void marcacao();
    void modoSimples();
    void buscaDoUsuarioComUmaLinhaFecha();
    void filtroAtivo();
    void cancelaReseta();
    void camposDemaisSaoRecusados();

private:
    std::unique_ptr<BaseTeste> m_base;
    QStringList m_erros;
    korva::framework::FormPtr<TF_PesquisaGlobal5Report> m_dlg;
};

void TstPesquisaMultipla::initTestCase() {
    korva::app::Application::instance().setExceptionHandler(
        [this](const std::exception& e) { m_erros << QString::fromUtf8(e.what()); });
}

void TstPesquisaMultipla::init() {
    m_base = std::make_unique<BaseTeste>();
    m_erros.clear();
    const QStringList nomes = {"TESSIVARAPI", "Boi Gordo", "Frete", "boiada", "Zebu"};
    for (int i = 0; i < nomes.size(); ++i)
        m_base->exec(
            "insert into KORVA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) values (:id, :nome, :url)",
            {{"id", i + 1}, {"nome", nomes[i]}, {"url", QString("http://api%1").arg(i + 1)}});
    m_dlg = korva::framework::makeForm<TF_PesquisaGlobal5Report>();
}

void TstPesquisaMultipla::cleanup() {
    m_dlg.reset();
    m_base.reset();
}

// Marks three of five rows: OK returns the ResultField values of those rows in result order.
void TstPesquisaMultipla::variasLinhasMarcadas() {
    m_dlg->parametrosPesquisa.Sql = kComSel;
    m_dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
    bool checkVisivel = false, marcasVisiveis = false;
    QString legendaCheck = "x";
    QStringList itens;
    whenModalOpens([&](QWidget*) {
        auto* grade = m_dlg->cxGrid1DBTableView1;
        checkVisivel = !grade->isColumnHidden(TF_PesquisaGlobal5Report::ColunaSelecao);
        legendaCheck = grade->column(TF_PesquisaGlobal5Report::ColunaSelecao).caption;
        marcasVisiveis = m_dlg->pnlMultiplasSelecao->isVisible();
        for (int i = 0; i < m_dlg->ComboBox1->count(); ++i)
            itens << m_dlg->ComboBox1->itemText(i);
        for (int linha : {4, 0, 2})
            marcaLinha(grade, linha);
        m_dlg->B_OK->click();
    });
    const std::optional<QStringList> lista = m_dlg->Open();
    QVERIFY(checkVisivel);
    QVERIFY(marcasVisiveis);
    QCOMPARE(legendaCheck, QString());
    QCOMPARE(itens, (QStringList{"ID_INTEGRACAO_API", "NOME"}));
    QVERIFY(lista.has_value());
    QCOMPARE(*lista, (QStringList{"1", "3", "5"}));
    QCOMPARE(m_erros, QStringList{});
    QVERIFY(!m_dlg->Query->active());
    QVERIFY(m_dlg->parametrosPesquisa.Sql.isEmpty());
}

// A first search with one hit does not close the dialog; OK then returns every field of that row.
void TstPesquisaMultipla::umaLinhaDevolveTodosOsCampos() {
    m_dlg->parametrosPesquisa.Sql = kComSel;
    m_dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
    m_dlg->Word_Search->setText("tessiv");
    bool aberto = false;
    whenModalOpens([&](QWidget*) {
        aberto = m_dlg->isVisible() && m_dlg->Query->recordCount() == 1;
        m_dlg->B_OK->click();
    });
    const std::optional<QStringList> lista = m_dlg->Open();
    QVERIFY(aberto);
    QVERIFY(lista.has_value());
    QCOMPARE(*lista, (QStringList{"0", "1", "TESSIVARAPI"}));
}

void TstPesquisaMultipla::marcacao_data() {
    QTest::addColumn<QString>("botao");
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<QStringList>("marcados");
    // Row 3 starts marked in every case.
    QTest::newRow("todos") << "b_SelecionarTodos"
                           << "" << QStringList{"1", "2", "3", "4", "5"};
    QTest::newRow("nenhum") << "b_DesmarcarTodos"
                            << "" << QStringList{};
    QTest::newRow("inverter") << "b_InverterSelecao"
                              << "" << QStringList{"1", "2", "4", "5"};
    QTest::newRow("todos os mostrados") << "b_SelecionarTodos"
                                        << "boi" << QStringList{"2", "3", "4"};
    QTest::newRow("inverter os mostrados") << "b_InverterSelecao"
                                           << "e" << QStringList{"1", "5"};
}

// The marking buttons act on the rows the view shows (its own column filters apply) and keep the
// current row.
void TstPesquisaMultipla::marcacao() {
    QFETCH(QString, botao);
    QFETCH(QString, filtro);
    QFETCH(QStringList, marcados);
    m_dlg->parametrosPesquisa.Sql = kComSel;
    m_dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
    m_dlg->parametrosPesquisa.ResultField = 1;
    int linhaAntes = 0, linhaDepois = -1;
    whenModalOpens([&](QWidget*) {
        auto* grade = m_dlg->cxGrid1DBTableView1;
        marcaLinha(grade, 2);
        m_dlg->Query->setRecNo(4);
        linhaAntes = m_dlg->Query->recNo();
        if (!filtro.isEmpty())
            grade->setColumnFilter(grade->columnIndex("NOME"), korva::ui::ColumnFilter::contains(filtro));
        m_dlg->findChild<QAbstractButton*>(botao)->click();
        linhaDepois = m_dlg->Query->recNo();
        m_dlg->B_OK->click();
    });
    const std::optional<QStringList> lista = m_dlg->Open();
    QCOMPARE(linhaDepois, linhaAntes);
    QVERIFY(lista.has_value());
    QCOMPARE(*lista, marcados);
}

void TstPesquisaMultipla::modoSimples() {
    m_dlg->parametrosPesquisa.Sql = "select ID_INTEGRACAO_API, NOME, URL from KORVA_MAT.INTEGRACAO_API "
                                    "order by ID_INTEGRACAO_API";
    bool checkOculto = false, marcasOcultas = false, flagOculto = false;
    QStringList colunas;
    whenModalOpens([&](QWidget*) {
        auto* grade = m_dlg->cxGrid1DBTableView1;
        checkOculto = grade->isColumnHidden(TF_PesquisaGlobal5Report::ColunaSelecao);
        marcasOcultas = !m_dlg->pnlMultiplasSelecao->isVisible();
        flagOculto = !m_dlg->pnlAtivo->isVisible();
        for (int c = 0; c < 11; ++c)
            if (!grade->isColumnHidden(c))
                colunas << grade->column(c).fieldName;
        m_dlg->Query->setRecNo(2);
        m_dlg->B_OK->click();
    });
    const std::optional<QStringList> lista = m_dlg->Open();
    QVERIFY(checkOculto);
    QVERIFY(marcasOcultas);
    QVERIFY(flagOculto);
    QCOMPARE(colunas, (QStringList{"ID_INTEGRACAO_API", "NOME", "URL"}));
    QVERIFY(lista.has_value());
    QCOMPARE(*lista, (QStringList{"2", "Boi Gordo", "http://api2"}));
}

void TstPesquisaMultipla::buscaDoUsuarioComUmaLinhaFecha() {
    m_dlg->parametrosPesquisa.Sql = "select ID_INTEGRACAO_API, NOME from KORVA_MAT.INTEGRACAO_API";
    m_dlg->parametrosPesquisa.DefaultOperator = 1;
    whenModalOpens([&](QWidget*) {
        m_dlg->Word_Search->setText("zeb");
        pressiona(m_dlg->Word_Search, Qt::Key_Return);
    });
    const std::optional<QStringList> lista = m_dlg->Open();
    QVERIFY(lista.has_value());
    QCOMPARE(*lista, (QStringList{"5", "Zebu"}));
}

// ATIVO in the select turns the flag filter on: a bound comparison per checked box, the information
// box when neither is checked, and inactive rows drawn in red.
void TstPesquisaMultipla::filtroAtivo() {
    m_dlg->parametrosPesquisa.Sql = kComAtivo;
    QStringList inicial, semCaixa, ambos, inativos, itens;
    QString ultimaLinha;
    QColor corInativa, corSelecionadaFundo, corSelecionadaTexto;
    bool painel = false;
    MessageBoxAnswerer respostas(QMessageBox::Ok);
    whenModalOpens([&](QWidget*) {
        auto* grade = m_dlg->cxGrid1DBTableView1;
        painel = m_dlg->pnlAtivo->isVisible();
        for (int i = 0; i < m_dlg->ComboBox1->count(); ++i)
            itens << m_dlg->ComboBox1->itemText(i);
        inicial = ids(*m_dlg->Query);
        m_dlg->chkInativos->click();
        ambos = ids(*m_dlg->Query);
        m_dlg->chkAtivos->click();
        inativos = ids(*m_dlg->Query);
        ultimaLinha = m_dlg->Query->sql().constLast();
        m_dlg->chkInativos->click();
        semCaixa = ids(*m_dlg->Query);
        const QModelIndex selecionada = grade->model()->index(0, 2);
        grade->setCurrentIndex(selecionada);
        corSelecionadaFundo = grade->cellStyle(selecionada).background;
        corSelecionadaTexto = grade->cellStyle(selecionada).foreground;
        corInativa = grade->cellStyle(grade->model()->index(1, 2)).foreground;
        m_dlg->B_Cancela->click();
    });
    QVERIFY(!m_dlg->Open().has_value());
    QVERIFY(painel);
    QCOMPARE(itens, (QStringList{"ID_INTEGRACAO_API", "NOME"}));
    QCOMPARE(inicial, (QStringList{"1", "3", "5"}));
    QCOMPARE(respostas.count(), 1);
    QCOMPARE(respostas.box(0).text, QString("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
    QCOMPARE(respostas.box(0).icon, QMessageBox::Information);
    QCOMPARE(ambos, (QStringList{"1", "2", "3", "4", "5"}));
    QCOMPARE(inativos, (QStringList{"2", "4"}));
    QCOMPARE(semCaixa, inativos);
    QCOMPARE(ultimaLinha, QString("AND \"ATIVO\" = :SituacaoAtivo"));
    QCOMPARE(corInativa, QColor(Qt::red));
    QCOMPARE(corSelecionadaFundo, QColor(10, 36, 106));
    QCOMPARE(corSelecionadaTexto, QColor(Qt::white));
    QCOMPARE(m_erros, QStringList{});
}

// Cancelling returns nothing and resets the parameters, so the next caller starts from the defaults.
void TstPesquisaMultipla::cancelaReseta() {
    TParametrosPesquisa& p = m_dlg->parametrosPesquisa;
    p.Sql = kComSel;
    p.utilizaMultiplasSelecao = true;
    p.ResultField = 2;
    p.DefaultField = 1;
    p.DefaultOperator = 4;
    p.nomeCampoAtivo = "NOME";
    p.Style = pgSingle;
    whenModalOpens([&](QWidget*) { pressiona(m_dlg->cxGrid1DBTableView1, Qt::Key_Escape); });
    QVERIFY(!m_dlg->Open().has_value());
    QVERIFY(p.Sql.isEmpty());
    QCOMPARE(p.ResultField.toInt(), 1);
    QCOMPARE(p.DefaultField.toInt(), 2);
    QCOMPARE(p.DefaultOperator.toInt(), 3);
    QVERIFY(p.nomeCampoAtivo.isEmpty());
    QCOMPARE(p.Style, pgWordSearch);
    QVERIFY(!p.utilizaMultiplasSelecao);
}

// Errors of Open itself are swallowed: nothing is shown and nothing is returned.
void TstPesquisaMultipla::camposDemaisSaoRecusados() {
    QStringList campos;
    for (int i = 0; i < 11; ++i)
        campos << QString("%1 C%1").arg(i);
    const QStringList selects = {"select " + campos.join(", ") + " from DUAL",
                                 "select X from TABELA_QUE_NAO_EXISTE"};
    for (const QString& sql : selects) {
        m_dlg->parametrosPesquisa.Sql = sql;
        bool mostrado = false;
        whenModalOpens(
            [&](QWidget* d) {
                mostrado = true;
                d->close();
            },
            300);
        QVERIFY(!m_dlg->Open().has_value());
        QTest::qWait(400);
        QVERIFY(!mostrado);
        QVERIFY(m_dlg->parametrosPesquisa.Sql.isEmpty());
    }
    QCOMPARE(m_erros, QStringList{});
}

QTEST_MAIN(TstPesquisaMultipla)
#include "tst_pesquisa_multipla.moc"
