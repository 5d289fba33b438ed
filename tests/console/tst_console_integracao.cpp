// The integration console on a copy of the demo database, as an API administrator (ADMIN), the
// administrator of another API (FISCAL), a user who administers none (OPERADOR) and a user without
// integration rows (VISITANTE).
#include "ConsoleFixture.h"

#include "console/U_ConsoleIntegracao.h"
#include "console/U_ConsoleIntegracaoDetalhe.h"
#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "console/U_IntegracaoSchema.h"
#include "platform/app/LanguageDispatcher.h"
#include "platform/db/Field.h"
#include "platform/db/FormatSettings.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/GridView.h"
#include "platform/ui/LookupComboBox.h"
#include "platform/ui/Style.h"
#include "tests/support/MessageBoxAnswerer.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

using korva::test::MessageBoxAnswerer;
namespace integracao = korva::integracao;

// Lets a list of ids serve as a test data column, as visibilidadeEFiltro needs for addColumn and
// QFETCH.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Refusal for a user who administers no API at all. The next text is for one who administers some
// API, but not that of the selected resource. Both are compared whole, so a change of wording in
// the console must be repeated here.
const QString SomenteAdmin = QStringLiteral("Operação permitida somente a usuários administradores de API.");
const QString SomenteAdminDaApi =
    QStringLiteral("Operação permitida somente a usuários administradores dessa API.");
const QString ComLog = QStringLiteral("Exclusão não permitida! Existem registros de log dessa integração.");
const QString Concluida = QStringLiteral("Execução das integrações concluida.");
// Only the beginning of the message: the tests append the expected Oracle error and compare with
// startsWith(), because the text after it may go on.
const QString Falharam = QStringLiteral("Integrações falharam. Erro: ");
// A date no job of the demo is due at: a job that keeps it was not rebuilt.
const QDateTime Marca(QDate(2099, 1, 1), QTime(0, 0));

// Gives the field at the table's current row, as the list holds it. This can differ from the
// stored value until the console reads the list again; recurso() reads the stored one.
korva::db::Field& campo(TF_ConsoleIntegracao& console, const QString& nome) {
    return console.MainTable->fieldByName(nome);
}

// Reads one column of a resource straight from the database, past the console's list. The column
// name is pasted into the SQL because a name cannot be bound, so pass only literals. The tests
// take an invalid result to mean that the row is gone and a null one to mean an empty column.
QVariant recurso(ConsoleFixture& f, int id, const QString& coluna) {
    return f.value(
        QStringLiteral("SELECT %1 FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = :ID")
            .arg(coluna),
        {{"ID", double(id)}});
}

// Stamps the job with Marca before the console acts. If NEXT_DATE still equals Marca afterwards,
// the job was not rebuilt; a rebuild computes a date near the present.
void marcaJob(ConsoleFixture& f, int job) {
    f.exec("UPDATE DBA_JOBS SET NEXT_DATE = :D WHERE JOB = :JOB", {{"D", Marca}, {"JOB", double(job)}});
}

// Types into a data-aware edit as the user does and writes the text into the field.
void digita(korva::ui::DBEdit* edit, const QString& texto) {
    edit->selectAll();
    // keyClicks() with an empty text sends nothing and the old value would stay, so Delete removes
    // the selection instead.
    if (texto.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, texto);
    edit->updateRecord();
}

// Chooses an entry of the API filter as the user does.
void escolheApi(TF_ConsoleIntegracao& console, const QString& nome) {
    const int indice = console.cxApi->findText(nome);
    QVERIFY2(indice >= 0, qPrintable(nome));
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user.
    // The signal is therefore emitted by hand, or a handler bound to it would not run and the list
    // would stay unfiltered.
    console.cxApi->setCurrentIndex(indice);
    emit console.cxApi->activated(indice);
}

} // namespace

class TestConsoleIntegracao : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { encerraBiblioteca(); }
    // Runs after each test and each data row, also after a failed one. edicaoEOJob switches the
    // decimal separator to a comma, and that setting would otherwise carry over into the tests
    // that follow.
    void cleanup() { korva::db::FormatSettings::reset(); }

    void visibilidadeEFiltro_data();
    void visibilidadeEFiltro();
    void recursoListadoUmaVezPorLinhaDoUsuario();
    void colunasDaLista();
    void layoutDaJanela();
    void botoesSeguemALinha_data();
    void botoesSeguemALinha();
    void jobParadoPintado();
    void localizaMantemALinha();

    void recusas_data();
    void recusas();
    void excluiRemoveOJob();
    void excluiRespondidoNaoNadaMuda();

    void novoRecursoCriaJob();
    void obrigatorios_data();
    void obrigatorios();
    void edicaoEOJob_data();
    void edicaoEOJob();
    void metodoTParaDEDeVolta();
    void jobAusenteRecriadoNoMesmoNumero();
    void frequenciaVaziaAvisa();
    void gravacaoPreservaPonteiroEUltimaMensagem();
    void ponteiroEditadoEGravado();

    void executar_data();
    void executar();
    void iniciarJob_data();
    void iniciarJob();
    void cargaInicial_data();
    void cargaInicial();
    void detalhesAbreOLogERele();
    void traducao();
    void idiomaMantemListaLinhaEFiltro();
    void listaVaziaDiz_data();
    void listaVaziaDiz();
    void cargaInicialPerguntaComNao();
};

// "todas" is the list without a filter and "daApi" the list after choosing "escolhida". Resources
// 1 to 3 belong to TESSIVARAPI, 4 to 9 to KORVA-ERP and 10 to TESSIVAR-API. A user sees the
// resources of the APIs he has a row for, whether he administers them or not: OPERADOR administers
// none and still sees nine.
void TestConsoleIntegracao::visibilidadeEFiltro_data() {
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QStringList>("apis");
    QTest::addColumn<QString>("escolhida");
    QTest::addColumn<QList<int>>("todas");
    QTest::addColumn<QList<int>>("daApi");
    QTest::newRow("ADMIN") << "ADMIN" << QStringList{"Todas", "TESSIVARAPI", "KORVA-ERP", "TESSIVAR-API"}
                           << "KORVA-ERP" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}
                           << QList<int>{4, 5, 6, 7, 8, 9};
    QTest::newRow("FISCAL") << "FISCAL" << QStringList{"Todas", "KORVA-ERP", "TESSIVAR-API"} << "TESSIVAR-API"
                            << QList<int>{4, 5, 6, 7, 8, 9, 10} << QList<int>{10};
    QTest::newRow("OPERADOR") << "OPERADOR" << QStringList{"Todas", "TESSIVARAPI", "KORVA-ERP"}
                              << "TESSIVARAPI" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}
                              << QList<int>{1, 2, 3};
    // Without user rows only the "Todas" entry is offered, so it is also the one chosen.
    QTest::newRow("sem linhas de usuário")
        << "VISITANTE" << QStringList{"Todas"} << "Todas" << QList<int>{} << QList<int>{};
}

void TestConsoleIntegracao::visibilidadeEFiltro() {
    QFETCH(QString, usuario);
    QFETCH(QStringList, apis);
    QFETCH(QString, escolhida);
    QFETCH(QList<int>, todas);
    QFETCH(QList<int>, daApi);
    ConsoleFixture f(usuario);
    auto console = abreConsole();
    QStringList oferecidas;
    for (int i = 0; i < console->cxApi->count(); ++i)
        oferecidas << console->cxApi->itemText(i);
    // Compared in order: "Todas" must come first and the APIs after it.
    QCOMPARE(oferecidas, apis);
    QCOMPARE(console->cxApi->currentText(), QStringLiteral("Todas"));
    QCOMPARE(recursos(*console), todas);

    escolheApi(*console, escolhida);
    QCOMPARE(recursos(*console), daApi);
    // Going back to "Todas" checks that the filter is really lifted; a filter applied on top of
    // the previous one would leave the shorter list.
    escolheApi(*console, QStringLiteral("Todas"));
    QCOMPARE(recursos(*console), todas);
    QVERIFY(f.errors.isEmpty());
}

void TestConsoleIntegracao::recursoListadoUmaVezPorLinhaDoUsuario() {
    ConsoleFixture f(QStringLiteral("OPERADOR"));
    // A second row for the same user and API. The list has one line per user row, so the three
    // resources of API 1 appear twice and the six of API 2 once, 12 lines in all.
    f.exec("INSERT INTO KORVA_MAT.INTEGRACAO_USUARIO (USERNAME, ID_INTEGRACAO_API, ADMIN) VALUES "
           "('OPERADOR', 1, 1)");
    auto console = abreConsole();
    QCOMPARE(recursos(*console), (QList<int>{1, 1, 2, 2, 3, 3, 4, 5, 6, 7, 8, 9}));
    // The API is offered once.
    QCOMPARE(console->cxApi->count(), 3);
}

void TestConsoleIntegracao::colunasDaLista() {
    ConsoleFixture f;
    // The stored pointer is longer than the date and time at its start; the list is expected to
    // show only that part.
    f.exec("UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = '01/02/2024 06:00:00 (lote 7)' "
           "WHERE ID_INTEGRACAO_RECURSO = 4");
    // Codes that stand for no known form or method: both descriptions must fall back to "-" and
    // not come out empty.
    f.exec("UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET FORMA_CONSUMO = 'X', METODO = 'Y' WHERE "
           "ID_INTEGRACAO_RECURSO = 9");
    auto console = abreConsole();
    // The expected values of one line of the list. "temDatas" covers the last and the next date
    // together, since both come from the job and are present or missing as a pair.
    struct Esperado {
        int id;
        QString forma, metodo, url, broken;
        int admin;
        bool temDatas;
    };
    // Resource 5 has a stopped job, which still has its dates. Resource 6 refers to a job that no
    // longer exists: it has no dates, but it is not reported as stopped. Resource 10 has ADMIN 0
    // because this user only operates its API.
    const Esperado linhas[] = {
        {1, "API REST", "Sob Demanda", "http://127.0.0.1:8765/v1/escala-abate", "N", 1, false},
        {4, "Stored Procedure", "Intervalo de Tempo", "", "N", 1, true},
        {5, "Stored Procedure", "Intervalo de Tempo", "", "Y", 1, true},
        {6, "Stored Procedure", "Intervalo de Tempo", "", "N", 1, false}, // job 3 is missing
        {9, "-", "-", "", "N", 1, false},
        {10, "API REST", "Sob Demanda", "https://api.tessivar.example/v2/nfe/saida", "N", 0, false},
    };
    for (const Esperado& e : linhas) {
        QVERIFY(seleciona(*console, e.id));
        QCOMPARE(campo(*console, "FORMA_CONSUMO_DESCRICAO").asString(), e.forma);
        QCOMPARE(campo(*console, "METODO_DESCRICAO").asString(), e.metodo);
        QCOMPARE(campo(*console, "URL").asString(), e.url);
        QCOMPARE(campo(*console, "BROKEN").asString(), e.broken);
        QCOMPARE(campo(*console, "ADMIN").asInteger(), e.admin);
        QCOMPARE(campo(*console, "LAST_DATE").isNull(), !e.temDatas);
        QCOMPARE(campo(*console, "NEXT_DATE").isNull(), !e.temDatas);
    }
    QVERIFY(seleciona(*console, 4));
    // The 28 stored characters are cut to the first 19, which drops " (lote 7)".
    QCOMPARE(campo(*console, "PONTEIRO_INTEGRACAO").asString(), QStringLiteral("01/02/2024 06:00:00"));
    // The column must arrive as a date and time value, not as text already formatted.
    QCOMPARE(campo(*console, "LAST_DATE").value().typeId(), QMetaType::QDateTime);
    QCOMPARE(campo(*console, "NOME_API").asString(), QStringLiteral("KORVA-ERP"));
}

void TestConsoleIntegracao::layoutDaJanela() {
    ConsoleFixture f;
    auto console = abreConsole();
    QCOMPARE(console->windowTitle(), QStringLiteral("Console de Integração"));
    QVERIFY(console->windowState() & Qt::WindowMaximized);
    korva::ui::GridView& view = *console->view_Recurso;
    // Captions of the 11 visible columns, in the order of the first 11 entries of "campos". A new
    // visible column has to be entered in both lists, and the limits 11 and 13 below move with it.
    const QStringList legendas = {"API",
                                  "Recurso",
                                  "Método",
                                  "JOB",
                                  "Última Execução",
                                  "Próxima Execução",
                                  "Última Mensagem",
                                  "Forma Consumo",
                                  "Url Completa",
                                  "Frequência(Min.)",
                                  "Stored Procedure / Sufixo da API"};
    // The last two fields are columns of the view but hidden: the resource id and the stopped
    // flag.
    const QStringList campos = {"NOME_API",  "NOME_RECURSO", "METODO_DESCRICAO", "ID_JOB",
                                "LAST_DATE", "NEXT_DATE",    "ULTIMA_MENSAGEM",  "FORMA_CONSUMO_DESCRICAO",
                                "URL",       "FREQUENCIA",   "STORED_PROCEDURE", "ID_INTEGRACAO_RECURSO",
                                "BROKEN"};
    QCOMPARE(view.gridModel()->columnCount(), 13);
    for (int i = 0; i < 13; ++i) {
        QCOMPARE(view.column(i).fieldName, campos[i]);
        // The hidden columns must sit after the visible ones, since visibility is checked by
        // position alone.
        QCOMPARE(view.column(i).visible, i < 11);
        if (i < 11)
            QCOMPARE(view.column(i).caption, legendas[i]);
    }
    // ID_JOB, LAST_DATE, NEXT_DATE and FREQUENCIA: the columns about the job share one header
    // colour.
    for (int i : {3, 4, 5, 9})
        QCOMPARE(view.column(i).headerBackground, QColor(0x3A, 0x6E, 0xA5));
    QVERIFY(view.isReadOnly());
    QVERIFY(!view.columnFiltering());
    // Hidden and disabled are checked separately, because an explicitly hidden button can still be
    // enabled.
    QVERIFY(console->B_Filtro->isHidden() && !console->B_Filtro->isEnabled());
    QVERIFY(console->B_Print->isHidden() && !console->B_Print->isEnabled());
    QVERIFY(!console->B_Pesquisa_Principal->isEnabled());
    QCOMPARE(console->lbJobParado->text(), QStringLiteral("Job parado"));
    // The legend uses the same colour that jobParadoPintado expects on the row of a stopped job;
    // change them together.
    QCOMPARE(console->pnJobParado->palette().color(QPalette::Window), QColor(0xFF, 0xAE, 0xAE));
}

// "Executar" goes with a stored procedure on demand and "Iniciar Job" with a time interval, so
// they are never expected together. The initial load is independent of both: resource 4 has it
// beside a job and resource 7 beside a run on demand.
void TestConsoleIntegracao::botoesSeguemALinha_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("executar");
    QTest::addColumn<bool>("iniciarJob");
    QTest::addColumn<bool>("cargaInicial");
    QTest::newRow("REST sob demanda") << 1 << false << false << false;
    QTest::newRow("procedure com job e carga") << 4 << false << true << true;
    // A stopped job, or one that is missing as in the next row, keeps the start button enabled;
    // iniciarJob shows what a click then reports.
    QTest::newRow("job parado") << 5 << false << true << false;
    QTest::newRow("job ausente") << 6 << false << true << false;
    QTest::newRow("procedure sob demanda com carga") << 7 << true << false << true;
    QTest::newRow("procedure sob demanda") << 9 << true << false << false;
    QTest::newRow("REST de outra API") << 10 << false << false << false;
}

void TestConsoleIntegracao::botoesSeguemALinha() {
    QFETCH(int, id);
    QFETCH(bool, executar);
    QFETCH(bool, iniciarJob);
    QFETCH(bool, cargaInicial);
    ConsoleFixture f;
    // Makes resource 3 a SOAP resource on demand, to show that the method alone does not enable
    // "Executar".
    f.exec("UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET FORMA_CONSUMO = 'S', METODO = 'D' WHERE "
           "ID_INTEGRACAO_RECURSO = 3");
    auto console = abreConsole();
    QVERIFY(seleciona(*console, 3)); // SOAP on demand: nothing to run from here
    QVERIFY(!console->B_Executar->isEnabled());
    // The row under test is reached from resource 3, so the states compared here come from a
    // change of row and not from the opening of the window.
    QVERIFY(seleciona(*console, id));
    // A disabled button still shows, whereas the initial load is taken away altogether; hence the
    // test of visibility for that one.
    QCOMPARE(console->B_Executar->isEnabled(), executar);
    QCOMPARE(console->B_IniciarJob->isEnabled(), iniciarJob);
    QCOMPARE(console->B_CargaInicial->isVisibleTo(console.get()), cargaInicial);
    QVERIFY(console->B_Detalhe->isEnabled());
}

void TestConsoleIntegracao::jobParadoPintado() {
    ConsoleFixture f;
    auto console = abreConsole();
    korva::ui::GridView& view = *console->view_Recurso;
    QVERIFY(seleciona(*console, 5));
    // The table counts its own rows and the view may place them differently, so the position is
    // converted before a cell is addressed. It is kept because the stopped row stops being current
    // further down.
    const int parado = view.gridModel()->viewRow(console->MainTable->currentRow());
    // The stopped row, current, keeps its colour and an outline that shows it is current.
    const korva::ui::CellStyle atual = view.cellStyle(view.gridModel()->index(parado, 1));
    QCOMPARE(atual.background, QColor(0xFF, 0xAE, 0xAE));
    QVERIFY(atual.focusOutline);
    // The style says what should be drawn; the picture proves that the outline reaches the screen.
    const QImage pintada = view.viewport()->grab().toImage();
    const QRect celula = view.visualRect(view.gridModel()->index(parado, 1));
    int tracos = 0;
    // Counts black pixels along the top edge of the cell. The outline may have gaps, so a quarter
    // of the width is enough: a cell 100 pixels wide needs at least 26.
    for (int x = celula.left(); x <= celula.right(); ++x)
        tracos += QColor(pintada.pixel(x, celula.top())) == QColor(Qt::black);
    QVERIFY2(tracos > celula.width() / 4, qPrintable(QString::number(tracos)));
    QVERIFY(seleciona(*console, 1)); // the stopped row is not the selected one
    QVERIFY(!view.cellStyle(view.gridModel()->index(parado, 1)).focusOutline);
    // The row after resource 1 is neither current nor stopped, so it must not have the colour of
    // stopped jobs.
    const int normal = view.gridModel()->viewRow(console->MainTable->currentRow() + 1);
    // The whole stopped row is painted, not only the cell of the job, so all 11 visible columns
    // are compared.
    for (int coluna = 0; coluna < 11; ++coluna) {
        const korva::ui::CellStyle estilo = view.cellStyle(view.gridModel()->index(parado, coluna));
        QCOMPARE(estilo.background, QColor(0xFF, 0xAE, 0xAE));
        QCOMPARE(estilo.foreground, QColor(Qt::black));
        QVERIFY(view.cellStyle(view.gridModel()->index(normal, coluna)).background !=
                QColor(0xFF, 0xAE, 0xAE));
    }
}

// The button reads the list again. The new name shows that the data is fresh, and the id shows
// that the same resource was found again by its key.
void TestConsoleIntegracao::localizaMantemALinha() {
    ConsoleFixture f;
    auto console = abreConsole();
    QVERIFY(seleciona(*console, 8));
    f.exec("UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET NOME_RECURSO = 'NF-e' WHERE ID_INTEGRACAO_RECURSO = 8");
    console->B_Localiza->click();
    QCOMPARE(campo(*console, "ID_INTEGRACAO_RECURSO").asInteger(), 8);
    QCOMPARE(campo(*console, "NOME_RECURSO").asString(), QStringLiteral("NF-e"));
    f.exec("DELETE FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 8");
    console->B_Localiza->click();
    // The resource no longer exists, so there is nothing to return to and the first row becomes
    // current; recNo() counts from 1.
    QCOMPARE(console->MainTable->recNo(), 1);
}

// The rows also fix the order of the checks: first whether the user administers any API, then
// whether he administers this one, and last whether the resource has log records.
void TestConsoleIntegracao::recusas_data() {
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("botao");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("novo por quem não administra") << "OPERADOR"
                                                  << "B_Novo" << 4 << SomenteAdmin;
    QTest::newRow("exclusão por quem não administra") << "OPERADOR"
                                                      << "B_Exclui" << 9 << SomenteAdmin;
    QTest::newRow("exclusão em API de outro") << "FISCAL"
                                              << "B_Exclui" << 9 << SomenteAdminDaApi;
    // Resource 4 has a log, as the ADMIN row shows, yet FISCAL gets the message about the API. He
    // is not told of the log of a resource he may not delete.
    QTest::newRow("API de outro vem antes do log") << "FISCAL"
                                                   << "B_Exclui" << 4 << SomenteAdminDaApi;
    QTest::newRow("recurso com log") << "ADMIN"
                                     << "B_Exclui" << 4 << ComLog;
    QTest::newRow("recurso com log na API própria") << "FISCAL"
                                                    << "B_Exclui" << 10 << ComLog;
}

void TestConsoleIntegracao::recusas() {
    QFETCH(QString, usuario);
    QFETCH(QString, botao);
    QFETCH(int, id);
    QFETCH(QString, mensagem);
    ConsoleFixture f(usuario);
    // Every right of the ERP's forms: the refusals are the console's own.
    f.exec("DELETE FROM KORVA.USUARIO_DIREITO");
    auto console = abreConsole();
    QVERIFY(seleciona(*console, id));
    // Taken before the click, so that a resource removed from the list in spite of the warning is
    // noticed.
    const int linhas = console->MainTable->recordCount();
    {
        // The answerer must exist before the click, since the box holds up the code until it is
        // answered. The inner block ends it once the box has been checked.
        MessageBoxAnswerer respostas(QMessageBox::Ok);
        // The button is found by its object name because the name comes from the data row.
        // Renaming the control in the form breaks this lookup.
        console->findChild<QAbstractButton*>(botao)->click();
        // Exactly one box: a refusal must come before the question whether to delete.
        QCOMPARE(respostas.count(), 1);
        QCOMPARE(respostas.box(0).text, mensagem);
        QCOMPARE(respostas.box(0).icon, QMessageBox::Warning);
    }
    QCOMPARE(console->MainTable->recordCount(), linhas);
    QCOMPARE(campo(*console, "ID_INTEGRACAO_RECURSO").asInteger(), id);
    // The row must still be stored, not only still be listed.
    QVERIFY(recurso(f, id, "NOME_RECURSO").isValid());
    QVERIFY(f.errors.isEmpty());
}

void TestConsoleIntegracao::excluiRemoveOJob() {
    ConsoleFixture f;
    // Resource 9 has no log and may be deleted, but it has no job of its own. Job 4 is attached to
    // it so that there is a job to remove.
    f.exec("UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET ID_JOB = 4 WHERE ID_INTEGRACAO_RECURSO = 9");
    auto console = abreConsole();
    QVERIFY(seleciona(*console, 9));
    {
        MessageBoxAnswerer respostas(QMessageBox::Yes);
        console->B_Exclui->click();
        QCOMPARE(respostas.count(), 1);
        QCOMPARE(respostas.box(0).text, QStringLiteral("Deseja excluir registro?"));
    }
    QVERIFY(f.errors.isEmpty());
    QVERIFY(!recurso(f, 9, "NOME_RECURSO").isValid());
    // The job has to go with its resource; left behind, it would keep running for a row that no
    // longer exists.
    QVERIFY(f.job(4).isEmpty());
    QVERIFY(!recursos(*console).contains(9));
    // A resource whose job is already gone is deleted all the same.
    QVERIFY(seleciona(*console, 6));
    {
        MessageBoxAnswerer respostas(QMessageBox::Yes);
        console->B_Exclui->click();
    }
    // Job 3 of resource 6 does not exist, and a call on a missing job raises ORA-23421, as
    // iniciarJob shows. Deleting must not report that error, nor stop because of it.
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    QVERIFY(!recurso(f, 6, "NOME_RECURSO").isValid());
}

void TestConsoleIntegracao::excluiRespondidoNaoNadaMuda() {
    ConsoleFixture f;
    // Same starting point as excluiRemoveOJob, so that only the answer differs.
    f.exec("UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET ID_JOB = 4 WHERE ID_INTEGRACAO_RECURSO = 9");
    auto console = abreConsole();
    QVERIFY(seleciona(*console, 9));
    {
        MessageBoxAnswerer respostas(QMessageBox::No);
        console->B_Exclui->click();
        QCOMPARE(respostas.count(), 1);
    }
    QVERIFY(recurso(f, 9, "NOME_RECURSO").isValid());
    // The job is checked as well as the row: removing it before the question would leave a
    // resource without its job.
    QCOMPARE(f.job(4).value(0).toInt(), 4);
    QVERIFY(recursos(*console).contains(9));
}

void TestConsoleIntegracao::novoRecursoCriaJob() {
    ConsoleFixture f;
    auto console = abreConsole();
    // A row other than the first is made current, so that the check of recNo() at the end shows a
    // real move.
    QVERIFY(seleciona(*console, 7));
    // Taken before the editor opens, as the lower reference for the due date of the new job.
    const QDateTime antes = f.agora();
    const bool abriu =
        noEditor([&] { console->B_Novo->click(); },
                 [&](TF_ConsoleIntegracaoDetalhe& editor) {
                     QCOMPARE(console->acao, QStringLiteral("incluir"));
                     // The defaults of a new record: stored procedure, time interval and frequency
                     // 0. The test keeps them, and so the save has to create a job.
                     QCOMPARE(campo(*console, "FORMA_CONSUMO").asString(), QStringLiteral("P"));
                     QCOMPARE(campo(*console, "METODO").asString(), QStringLiteral("T"));
                     QCOMPARE(campo(*console, "FREQUENCIA").asFloat(), 0.0);
                     QVERIFY(editor.cb_resolve->isChecked());
                     QVERIFY(!editor.cbCargaInicial->isChecked());
                     digita(editor.DBE_API, "2");
                     // The exit handler checks the typed code and fills in the name; typing alone
                     // does not trigger it here.
                     editor.DBE_APIExit();
                     digita(editor.DBE_Recurso, "Pedidos");
                     digita(editor.DBE_StoredProcedure, "KORVA_MAT.PRC_INTEGRA_ESTOQUE");
                     editor.B_Grava->click();
                 });
    QVERIFY(abriu);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    const QVariant id = f.value("SELECT MAX(ID_INTEGRACAO_RECURSO) FROM KORVA_MAT.INTEGRACAO_RECURSO");
    // The demo has resources 1 to 10, so the new one gets 11.
    QCOMPARE(id.toInt(), 11);
    QCOMPARE(recurso(f, 11, "NOME_RECURSO").toString(), QStringLiteral("Pedidos"));
    QCOMPARE(recurso(f, 11, "ID_JOB").toInt(), 5); // highest job (4) plus 1
    // The boxes are stored as 1 and 0. The two left unmarked must be written as 0, not as null.
    QCOMPARE(recurso(f, 11, "RESOLVE_AUTOMATICO").toInt(), 1);
    QCOMPARE(recurso(f, 11, "CARGA_INICIAL").toInt(), 0);
    QCOMPARE(recurso(f, 11, "GRAVAR_LOG_SUBITEM").toInt(), 0);
    // The positions used in these tests are 0 for the job number, 1 for the next date, 4 for the
    // interval and 5 for the text the job runs.
    const QVariantList job = f.job(5);
    // Frequency 0: due at once and again whenever a run ends.
    QVERIFY(std::abs(segundos(antes, job.value(1).toDateTime())) < 5);
    // 1/24/60 of a day is one minute; times 0 it adds nothing, so the next run is due at the
    // current time.
    QCOMPARE(job.value(4).toString(), QStringLiteral("(sysdate + (1/24/60) *0)"));
    QCOMPARE(job.value(5).toString(), integracao::textoJob("KORVA_MAT.PRC_INTEGRA_ESTOQUE"));
    // The list was read again and its first row is current, not the new resource.
    QVERIFY(recursos(*console).contains(11));
    QCOMPARE(console->MainTable->recNo(), 1);
}

// One row for each column that may not be empty, with its own message. The frequency depends on
// the method and is covered by frequenciaVaziaAvisa.
void TestConsoleIntegracao::obrigatorios_data() {
    QTest::addColumn<QString>("coluna");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("API") << "ID_INTEGRACAO_API"
                         << "A API de integração deve ser informada!";
    QTest::newRow("recurso") << "NOME_RECURSO"
                             << "O nome do recurso deve ser informado!";
    QTest::newRow("forma de consumo") << "FORMA_CONSUMO"
                                      << "A Forma de Consumo deve ser informada!";
    QTest::newRow("método") << "METODO"
                            << "O Método deve ser informado!";
    QTest::newRow("alvo") << "STORED_PROCEDURE"
                          << "O Alvo deve ser informado!";
}

void TestConsoleIntegracao::obrigatorios() {
    QFETCH(QString, coluna);
    QFETCH(QString, mensagem);
    ConsoleFixture f;
    marcaJob(f, 1);
    auto console = abreConsole();
    QVERIFY(seleciona(*console, 4));
    // The answers are used in order: Ok for the warning, then No for the question about the
    // changed data when closing.
    MessageBoxAnswerer respostas(std::vector{QMessageBox::Ok, QMessageBox::No});
    const bool abriu = noEditor([&] { console->B_Altera->click(); },
                                [&](TF_ConsoleIntegracaoDetalhe& editor) {
                                    // A changed frequency as well: no job call may happen before the check.
                                    campo(*console, "FREQUENCIA").setAsFloat(20);
                                    // The field is emptied directly in the shared table, so the
                                    // same steps serve for columns behind a box, a list or an
                                    // edit.
                                    campo(*console, coluna).clear();
                                    editor.B_Grava->click();
                                    QVERIFY(editor.isVisible());
                                    // A refused save must neither post nor cancel: the row stays
                                    // in edit and the user can go on correcting it.
                                    QCOMPARE(console->MainTable->state(), korva::db::DataSetState::Edit);
                                    editor.B_Sair->click(); // "Dados alterados": No
                                });
    QVERIFY(abriu);
    QCOMPARE(respostas.count(), 2);
    QCOMPARE(respostas.box(0).text, mensagem);
    QCOMPARE(respostas.box(0).icon, QMessageBox::Warning);
    // Job 1 still has the stamped date and the stored frequency is 15, not 20, so neither half of
    // the save took place.
    QCOMPARE(f.job(1).value(1).toDateTime(), Marca);
    QCOMPARE(recurso(f, 4, "FREQUENCIA").toDouble(), 15.0);
    QVERIFY(f.errors.isEmpty());
}

// "reconstroi" tells whether the job is built anew; "minutos" and "alvo" are what it must then
// hold. An empty text marks a box, which is clicked and not typed into. A change of method is left
// to metodoTParaDEDeVolta, because it removes or creates the job.
void TestConsoleIntegracao::edicaoEOJob_data() {
    QTest::addColumn<QString>("controle");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("reconstroi");
    QTest::addColumn<double>("minutos");
    QTest::addColumn<QString>("alvo");
    const QString estoque = QStringLiteral("KORVA_MAT.PRC_INTEGRA_ESTOQUE");
    QTest::newRow("nome") << "DBE_Recurso"
                          << "Estoque WMS" << false << 15.0 << estoque;
    QTest::newRow("ponteiro") << "DBE_Ponteiro"
                              << "01/01/2024 00:00:00" << false << 15.0 << estoque;
    QTest::newRow("caixa de sub-itens") << "cxGravarLogSubItem"
                                        << "" << false << 15.0 << estoque;
    QTest::newRow("caixa de resolução") << "cb_resolve"
                                        << "" << false << 15.0 << estoque;
    // Checks a fraction typed with the local decimal separator: "1,5" must become 1.5 minutes and
    // not 15 or 1.
    QTest::newRow("frequência com vírgula") << "DBE_Frequencia"
                                            << "1,5" << true << 1.5 << estoque;
    QTest::newRow("alvo") << "DBE_StoredProcedure"
                          << "KORVA_MAT.PRC_INTEGRA_CLIENTES" << true << 15.0
                          << "KORVA_MAT.PRC_INTEGRA_CLIENTES";
    // The job's text and interval stay the same here, yet a change of API alone is enough to
    // rebuild it.
    QTest::newRow("API") << "DBE_API"
                         << "1" << true << 15.0 << estoque;
    QTest::newRow("forma de consumo") << "DBC_Consumo"
                                      << "SOAP" << true << 15.0 << estoque;
}

// Resource 4 runs as job 1 every 15 minutes; an edit rebuilds the job only when one of its five
// columns changed, under the same number.
void TestConsoleIntegracao::edicaoEOJob() {
    QFETCH(QString, controle);
    QFETCH(QString, texto);
    QFETCH(bool, reconstroi);
    QFETCH(double, minutos);
    QFETCH(QString, alvo);
    ConsoleFixture f;
    // Has to be set before the value is typed, so that the comma is read as the decimal separator.
    // cleanup() puts the default back.
    korva::db::FormatSettings::setDecimalSeparator(u',');
    marcaJob(f, 1);
    auto console = abreConsole();
    QVERIFY(seleciona(*console, 4));
    const QDateTime antes = f.agora();
    const bool abriu = noEditor([&] { console->B_Altera->click(); },
                                [&](TF_ConsoleIntegracaoDetalhe& editor) {
                                    QCOMPARE(console->acao, QStringLiteral("alterar"));
                                    QWidget* w = editor.findChild<QWidget*>(controle);
                                    // The kind of control decides how it is operated: an edit is
                                    // typed into, a list is chosen from and the rest are clicked.
                                    // A control named in the data that is neither edit nor list
                                    // must therefore be a button.
                                    if (auto* edit = qobject_cast<korva::ui::DBEdit*>(w)) {
                                        digita(edit, texto);
                                        // Only the API edit needs its exit handler, which looks up
                                        // the typed code. The other edits have written their text
                                        // to the field by now.
                                        if (edit == editor.DBE_API)
                                            editor.DBE_APIExit();
                                    } else if (auto* lista = qobject_cast<QComboBox*>(w)) {
                                        const int i = lista->findText(texto);
                                        lista->setCurrentIndex(i);
                                        // Qt does not emit activated() for an index set by code,
                                        // so the user's choice has to be announced by hand.
                                        emit lista->activated(i);
                                    } else {
                                        static_cast<QAbstractButton*>(w)->click();
                                    }
                                    editor.B_Grava->click();
                                });
    QVERIFY(abriu);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    // The number is kept even when the job is rebuilt, so the reference in the resource stays
    // valid.
    QCOMPARE(recurso(f, 4, "ID_JOB").toInt(), 1);
    const QVariantList job = f.job(1);
    if (reconstroi) {
        // The next run is one interval after the save: 15 minutes give 900 seconds and 1.5 give
        // 90. Five seconds are allowed for the time the test itself takes.
        QVERIFY(std::abs(segundos(antes.addSecs(qint64(minutos * 60)), job.value(1).toDateTime())) < 5);
        // With the comma set above, the expected text may carry "1,5". The stored interval must
        // have a point, because a comma would not be a valid number in the SQL expression.
        QCOMPARE(job.value(4).toString(), integracao::textoIntervalo(minutos).replace(',', '.'));
        QCOMPARE(job.value(5).toString(), integracao::textoJob(alvo));
    } else {
        // The stamp is still there, so the job was left alone; merely saving the resource must not
        // postpone its next run.
        QCOMPARE(job.value(1).toDateTime(), Marca);
        QCOMPARE(job.value(4).toString(), QStringLiteral("(sysdate + (1/24/60) *15)"));
    }
    // The boxes do not touch the job, so their effect is checked in the resource: one is switched
    // on by the click and the other off.
    if (controle == QLatin1String("cxGravarLogSubItem"))
        QCOMPARE(recurso(f, 4, "GRAVAR_LOG_SUBITEM").toInt(), 1);
    if (controle == QLatin1String("cb_resolve"))
        QCOMPARE(recurso(f, 4, "RESOLVE_AUTOMATICO").toInt(), 0);
    // The console keeps the edited resource current.
    QCOMPARE(campo(*console, "ID_INTEGRACAO_RECURSO").asInteger(), 4);
}

// Moves one resource from a time interval to on demand and back. The first save has to drop the
// job and empty ID_JOB, and the second has to create a new job from the frequency, which stayed at
// 15.
void TestConsoleIntegracao::metodoTParaDEDeVolta() {
    ConsoleFixture f;
    auto console = abreConsole();
    QVERIFY(seleciona(*console, 4));
    auto trocaMetodo = [&](const QString& metodo) {
        return noEditor([&] { console->B_Altera->click(); },
                        [&](TF_ConsoleIntegracaoDetalhe& editor) {
                            const int i = editor.DBC_Metodo->findText(metodo);
                            editor.DBC_Metodo->setCurrentIndex(i);
                            emit editor.DBC_Metodo->activated(i);
                            editor.B_Grava->click();
                        });
    };
    QVERIFY(trocaMetodo(QStringLiteral("Sob Demanda")));
    QVERIFY(f.errors.isEmpty());
    QVERIFY(recurso(f, 4, "ID_JOB").isNull());
    QVERIFY(f.job(1).isEmpty());
    // The buttons change places at once after the save, though the current row has not changed.
    QVERIFY(!console->B_IniciarJob->isEnabled());
    QVERIFY(console->B_Executar->isEnabled());

    QVERIFY(trocaMetodo(QStringLiteral("Intervalo de Tempo")));
    QVERIFY(f.errors.isEmpty());
    QCOMPARE(recurso(f, 4, "ID_JOB").toInt(), 5); // a new number: highest (4) plus 1
    QCOMPARE(f.job(5).value(4).toString(), QStringLiteral("(sysdate + (1/24/60) *15)"));
    QVERIFY(console->B_IniciarJob->isEnabled());
}

void TestConsoleIntegracao::jobAusenteRecriadoNoMesmoNumero() {
    ConsoleFixture f;
    auto console = abreConsole();
    QVERIFY(seleciona(*console, 6)); // job 3 was removed outside the console
    // Opens the current row, types into one edit and saves. The selection is not repeated between
    // the calls, so the console has to keep resource 6 current after the first save.
    auto edita = [&](const QString& controle, const QString& texto) {
        return noEditor([&] { console->B_Altera->click(); },
                        [&](TF_ConsoleIntegracaoDetalhe& editor) {
                            digita(editor.findChild<korva::ui::DBEdit*>(controle), texto);
                            editor.B_Grava->click();
                        });
    };
    QVERIFY(edita(QStringLiteral("DBE_Recurso"), QStringLiteral("Clientes")));
    // A new name is no reason to rebuild, so the missing job stays missing; only the change of
    // frequency brings it back.
    QVERIFY(f.job(3).isEmpty());
    QVERIFY(edita(QStringLiteral("DBE_Frequencia"), QStringLiteral("45")));
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    QCOMPARE(f.job(3).value(4).toString(), QStringLiteral("(sysdate + (1/24/60) *45)"));
    // The job is created under the number the resource already had, not under the next free one.
    QCOMPARE(recurso(f, 6, "ID_JOB").toInt(), 3);
    QCOMPARE(campo(*console, "BROKEN").asString(), QStringLiteral("N"));
    // The date was null while the job was missing. A value here shows that the list was read again
    // and found the new job.
    QVERIFY(!campo(*console, "NEXT_DATE").isNull());
}

// A time-interval resource saved without a frequency is refused with its own message before any job
// call: the job stays as it was and the editor stays open with the row in edit.
void TestConsoleIntegracao::frequenciaVaziaAvisa() {
    ConsoleFixture f;
    marcaJob(f, 1);
    auto console = abreConsole();
    QVERIFY(seleciona(*console, 4));
    // The warning, then the question of closing with the row in edit.
    MessageBoxAnswerer respostas(std::vector<QMessageBox::StandardButton>{QMessageBox::Ok, QMessageBox::No});
    const bool abriu = noEditor([&] { console->B_Altera->click(); },
                                [&](TF_ConsoleIntegracaoDetalhe& editor) {
                                    // The empty text goes through the Delete key in digita(),
                                    // which leaves the field null and not 0. The difference
                                    // matters: 0 is a valid frequency, as novoRecursoCriaJob
                                    // shows.
                                    digita(editor.DBE_Frequencia, QString());
                                    editor.B_Grava->click();
                                    QVERIFY(editor.isVisible());
                                    QCOMPARE(console->MainTable->state(), korva::db::DataSetState::Edit);
                                    QVERIFY(campo(*console, "FREQUENCIA").isNull());
                                    editor.B_Sair->click();
                                });
    QVERIFY(abriu);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    QCOMPARE(respostas.count(), 2);
    QCOMPARE(respostas.box(0).text, QStringLiteral("A Frequência deve ser informada!"));
    QCOMPARE(respostas.box(0).icon, QMessageBox::Warning);
    QCOMPARE(f.job(1).value(1).toDateTime(), Marca);
    // The stored frequency is still 15, although the row in edit held null when the editor was
    // closed.
    QCOMPARE(recurso(f, 4, "FREQUENCIA").toDouble(), 15.0);
}

// Saving writes back neither what the integration wrote as its last message nor the stored pointer
// the list holds cut to 19 characters.
void TestConsoleIntegracao::gravacaoPreservaPonteiroEUltimaMensagem() {
    ConsoleFixture f;
    // Longer than the 19 characters the list keeps: writing the list's value back would lose "
    // (lote 7)".
    const QString ponteiro = QStringLiteral("01/02/2024 06:00:00 (lote 7)");
    f.exec("UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = :P WHERE ID_INTEGRACAO_RECURSO = 4",
           {{"P", ponteiro}});
    auto console = abreConsole();
    QVERIFY(seleciona(*console, 4));
    // The job runs while the list is open.
    f.exec("UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET ULTIMA_MENSAGEM = 'Escrita pelo job.' "
           "WHERE ID_INTEGRACAO_RECURSO = 4");
    QVERIFY(noEditor([&] { console->B_Altera->click(); },
                     [&](TF_ConsoleIntegracaoDetalhe& editor) {
                         // Only the name is edited, so the other columns have no reason to be
                         // written.
                         digita(editor.DBE_Recurso, QStringLiteral("Estoque WMS"));
                         editor.B_Grava->click();
                     }));
    QVERIFY(f.errors.isEmpty());
    QCOMPARE(recurso(f, 4, "NOME_RECURSO").toString(), QStringLiteral("Estoque WMS"));
    QCOMPARE(recurso(f, 4, "PONTEIRO_INTEGRACAO").toString(), ponteiro);
    QCOMPARE(recurso(f, 4, "ULTIMA_MENSAGEM").toString(), QStringLiteral("Escrita pelo job."));
}

void TestConsoleIntegracao::ponteiroEditadoEGravado() {
    ConsoleFixture f;
    auto console = abreConsole();
    QVERIFY(seleciona(*console, 4));
    QVERIFY(noEditor([&] { console->B_Altera->click(); },
                     [&](TF_ConsoleIntegracaoDetalhe& editor) {
                         // Once the user edits the pointer it has to be saved, unlike in the test
                         // before, where it was left untouched.
                         digita(editor.DBE_Ponteiro, QStringLiteral("31/12/2023 23:59:59"));
                         editor.B_Grava->click();
                     }));
    QCOMPARE(recurso(f, 4, "PONTEIRO_INTEGRACAO").toString(), QStringLiteral("31/12/2023 23:59:59"));
    QVERIFY(noEditor([&] { console->B_Altera->click(); },
                     [&](TF_ConsoleIntegracaoDetalhe& editor) {
                         // Emptying the edit must store null. cargaInicial depends on this:
                         // without a pointer the load runs with no question.
                         digita(editor.DBE_Ponteiro, QString());
                         editor.B_Grava->click();
                     }));
    QVERIFY(f.errors.isEmpty());
    QVERIFY(recurso(f, 4, "PONTEIRO_INTEGRACAO").isNull());
}

// The second target carries its own argument, so the text has to be run as a call and not only
// looked up as a procedure name. The third raises an error, whose text must reach the user.
void TestConsoleIntegracao::executar_data() {
    QTest::addColumn<QString>("alvo");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("procedure") << "KORVA_MAT.PRC_ATUALIZA_CADASTROS" << Concluida;
    QTest::newRow("com argumentos") << "KORVA_MAT.PRC_RECALCULA_SALDOS(30)" << Concluida;
    QTest::newRow("falha") << "KORVA_MAT.PRC_INTEGRA_PRECOS"
                           << Falharam + "ORA-20010: Tabela de preços do fornecedor indisponível: arquivo de "
                                         "preços não encontrado.";
}

void TestConsoleIntegracao::executar() {
    QFETCH(QString, alvo);
    QFETCH(QString, mensagem);
    ConsoleFixture f;
    // Resource 9 is a stored procedure on demand, the kind for which the run button is enabled.
    // Its message is emptied so that the check at the end starts from null.
    f.exec("UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET STORED_PROCEDURE = :ALVO, ULTIMA_MENSAGEM = NULL "
           "WHERE ID_INTEGRACAO_RECURSO = 9",
           {{"ALVO", alvo}});
    auto console = abreConsole();
    QVERIFY(seleciona(*console, 9));
    MessageBoxAnswerer respostas(QMessageBox::Ok);
    console->B_Executar->click();
    QCOMPARE(respostas.count(), 1);
    QVERIFY2(respostas.box(0).text.startsWith(mensagem), qPrintable(respostas.box(0).text));
    // A failed run is reported with the same information icon as a finished one; only the text
    // differs.
    QCOMPARE(respostas.box(0).icon, QMessageBox::Information);
    // The list is not read again.
    QVERIFY(campo(*console, "ULTIMA_MENSAGEM").isNull());
    QVERIFY(f.errors.isEmpty());
}

void TestConsoleIntegracao::iniciarJob_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("job em dia") << 4 << Concluida;
    // A stopped job can still be started by hand. It runs and fails with its own error, while the
    // missing job fails because Oracle does not find the number (ORA-23421).
    QTest::newRow("job parado") << 5 << Falharam + "ORA-20010";
    QTest::newRow("job ausente") << 6 << Falharam + "ORA-23421";
}

void TestConsoleIntegracao::iniciarJob() {
    QFETCH(int, id);
    QFETCH(QString, mensagem);
    ConsoleFixture f;
    auto console = abreConsole();
    QVERIFY(seleciona(*console, id));
    // Taken before the click, so that LAST_DATE can show that the job ran now and not at some
    // earlier time.
    const QDateTime antes = f.agora();
    MessageBoxAnswerer respostas(QMessageBox::Ok);
    console->B_IniciarJob->click();
    QCOMPARE(respostas.count(), 1);
    QVERIFY2(respostas.box(0).text.startsWith(mensagem), qPrintable(respostas.box(0).text));
    // Read again in any case, on the same resource.
    QCOMPARE(campo(*console, "ID_INTEGRACAO_RECURSO").asInteger(), id);
    if (mensagem == Concluida) {
        // Leaves room for a date kept to the whole second, which can lie slightly before the
        // moment taken above.
        QVERIFY(segundos(antes, campo(*console, "LAST_DATE").asDateTime()) > -1);
        QVERIFY(
            campo(*console, "ULTIMA_MENSAGEM").asString().startsWith(QStringLiteral("Saldos de estoque")));
    }
}

// NoButton in "resposta" means that no question is expected, and an empty "mensagem" that no
// result is shown. Without a pointer nothing has been integrated yet, so there is nothing to ask.
void TestConsoleIntegracao::cargaInicial_data() {
    QTest::addColumn<QVariant>("ponteiro");
    QTest::addColumn<QString>("alvo");
    QTest::addColumn<QMessageBox::StandardButton>("resposta");
    QTest::addColumn<QString>("mensagem");
    const QString carga = QStringLiteral("KORVA_MAT.PRC_CARGA_TESTE(NULL)");
    QTest::newRow("sem ponteiro não pergunta") << QVariant() << carga << QMessageBox::NoButton << Concluida;
    QTest::newRow("com ponteiro, Não")
        << QVariant("01/02/2024 06:00:00") << carga << QMessageBox::No << QString();
    QTest::newRow("com ponteiro, Sim")
        << QVariant("01/02/2024 06:00:00") << carga << QMessageBox::Yes << Concluida;
    // A target without a parenthesis cannot be given the arguments of the load, so a failure is
    // reported and the procedure does not run.
    QTest::newRow("alvo sem parêntese")
        << QVariant() << "KORVA_MAT.PRC_CARGA_TESTE" << QMessageBox::NoButton << Falharam;
}

void TestConsoleIntegracao::cargaInicial() {
    QFETCH(QVariant, ponteiro);
    QFETCH(QString, alvo);
    QFETCH(QMessageBox::StandardButton, resposta);
    QFETCH(QString, mensagem);
    ConsoleFixture f;
    // The procedure writes its own arguments into the message, which makes them visible to the
    // test. P_INICIAL defaults to "N", so "Carga S de 7" appears only if the console passes both
    // the initial-load flag and the id in place of the NULL in the target.
    f.defineProcedure("KORVA_MAT.PRC_CARGA_TESTE", "P_ID, P_INICIAL VARCHAR2 DEFAULT 'N'",
                      "UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET ULTIMA_MENSAGEM = 'Carga ' || :P_INICIAL || "
                      "' de ' || :P_ID WHERE ID_INTEGRACAO_RECURSO = :P_ID;");
    f.exec("UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET STORED_PROCEDURE = :ALVO, PONTEIRO_INTEGRACAO = :P, "
           "ULTIMA_MENSAGEM = NULL WHERE ID_INTEGRACAO_RECURSO = 7",
           {{"ALVO", alvo}, {"P", ponteiro}});
    auto console = abreConsole();
    QVERIFY(seleciona(*console, 7));
    // Builds the answers from the data row: only Ok without a pointer, only No when the user
    // declines, and Yes followed by Ok when he agrees.
    std::vector<QMessageBox::StandardButton> respostas;
    if (resposta != QMessageBox::NoButton)
        respostas.push_back(resposta);
    if (!mensagem.isEmpty())
        respostas.push_back(QMessageBox::Ok);
    MessageBoxAnswerer caixas(respostas);
    console->B_CargaInicial->click();
    // Fails both when a box is missing and when one too many appears.
    QCOMPARE(caixas.count(), int(respostas.size()));
    if (resposta != QMessageBox::NoButton) {
        QCOMPARE(caixas.box(0).text,
                 QStringLiteral("Os dados já foram integrados pela última vez em 01/02/2024 "
                                "06:00:00. Deseja realmente enviar todos os dados novamente?"));
        QCOMPARE(caixas.box(0).icon, QMessageBox::Question);
    }
    // The result is the last box, whether or not the question came before it.
    if (!mensagem.isEmpty())
        QVERIFY2(caixas.boxes().back().text.startsWith(mensagem), qPrintable(caixas.boxes().back().text));
    const bool rodou = mensagem == Concluida;
    // If nothing ran the column is still null from the setup, which converts to an empty text.
    QCOMPARE(recurso(f, 7, "ULTIMA_MENSAGEM").toString(), rodou ? QStringLiteral("Carga S de 7") : QString());
    // Read again after the run, on the same resource.
    QCOMPARE(campo(*console, "ULTIMA_MENSAGEM").asString(),
             rodou ? QStringLiteral("Carga S de 7") : QString());
    QCOMPARE(campo(*console, "ID_INTEGRACAO_RECURSO").asInteger(), 7);
}

void TestConsoleIntegracao::detalhesAbreOLogERele() {
    {
        ConsoleFixture f;
        auto console = abreConsole();
        QVERIFY(seleciona(*console, 8));
        // Changed after the list was read, so the new name can reach the list only by a second
        // reading.
        f.exec(
            "UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET NOME_RECURSO = 'NF-e' WHERE ID_INTEGRACAO_RECURSO = 8");
        QVariant recursoDoLog;
        bool listaCongelada = false;
        // Registered before the click, because the log opens as a modal window and the click
        // returns only when it is closed.
        korva::test::whenModalOpens([&](QWidget* janela) {
            auto* log = qobject_cast<TF_ConsoleIntegracaoDetalheLog*>(janela);
            if (!log)
                return;
            // The log's query must be bound to the resource of the current row. The value is
            // copied out because the window is gone when the comparison is made.
            recursoDoLog = log->Q_Log->paramByName("id_integracao_recurso").value();
            // While the log is open the list must not refresh its controls; the check after the
            // click makes sure that this is undone.
            listaCongelada = console->MainTable->controlsDisabled();
            log->B_Sair->click();
        });
        console->B_Detalhe->click();
        QCOMPARE(recursoDoLog.toInt(), 8);
        QVERIFY(listaCongelada);
        QVERIFY(f.errors.isEmpty());
        QVERIFY(!console->MainTable->controlsDisabled());
        QCOMPARE(campo(*console, "NOME_RECURSO").asString(), QStringLiteral("NF-e"));
        QVERIFY(console->B_Detalhe->isEnabled());
        // Released once closed.
        QVERIFY(korva::app::Application::instance()
                    .owner()
                    ->findChildren<TF_ConsoleIntegracaoDetalheLog*>()
                    .isEmpty());
    }
    // Created after the block above has ended, so the two fixtures do not exist at the same time.
    // An empty list has no current row, and the buttons that need one must be disabled.
    ConsoleFixture visitante(QStringLiteral("VISITANTE"));
    auto vazio = abreConsole();
    QVERIFY(!vazio->B_Detalhe->isEnabled());
    QVERIFY(!vazio->B_Altera->isEnabled());
}

void TestConsoleIntegracao::traducao() {
    ConsoleFixture f;
    auto console = abreConsole();
    korva::app::LanguageDispatcher idioma;
    idioma.setActiveLanguage(3);
    // Retries because the texts may change only once events are processed. When the title has
    // changed, the other texts are expected to be there too and are compared directly.
    QTRY_COMPARE(console->windowTitle(), QStringLiteral("Integration Console"));
    QCOMPARE(console->B_CargaInicial->text(), QStringLiteral("Initial Load"));
    QCOMPARE(console->view_Recurso->column(1).caption, QStringLiteral("Resource"));
    // The entry for all APIs is translated as well, so code that tells it by its text would break
    // when the language changes.
    QCOMPARE(console->cxApi->currentText(), QStringLiteral("All"));
    idioma.setActiveLanguage(2);
    QTRY_COMPARE(console->windowTitle(), QStringLiteral("Consola de Integración"));
    QCOMPARE(console->B_Executar->text(), QStringLiteral("Ejecutar"));
    // Going back checks that the original texts can be restored, and leaves Portuguese active for
    // the tests that follow.
    idioma.setActiveLanguage(1);
    QTRY_COMPARE(console->windowTitle(), QStringLiteral("Console de Integração"));
    QCOMPARE(console->cxApi->currentText(), QStringLiteral("Todas"));
}

// The console stays open without a loop of its own while the language changes under it.
void TestConsoleIntegracao::idiomaMantemListaLinhaEFiltro() {
    ConsoleFixture f;
    auto console = abreConsole();
    // A filter and a row other than the first are set, so that a reload which falls back to the
    // defaults is noticed.
    escolheApi(*console, QStringLiteral("KORVA-ERP"));
    QVERIFY(seleciona(*console, 6));
    const QList<int> lista = recursos(*console);
    korva::app::LanguageDispatcher idioma;
    // Restores the language even when a comparison fails and leaves the test early. Declared after
    // the dispatcher, so it runs while the dispatcher still exists.
    const auto volta = qScopeGuard([&idioma] { idioma.setActiveLanguage(1); });
    for (int ativo : {2, 3, 1}) {
        idioma.setActiveLanguage(ativo);
        QTRY_VERIFY(console->windowTitle() != QString());
        // Both the key and the text are compared, since a rebuilt box could show the name and have
        // lost the API behind it.
        QCOMPARE(console->cxApi->keyValue().toInt(), 2);
        QCOMPARE(console->cxApi->currentText(), QStringLiteral("KORVA-ERP"));
        QCOMPARE(recursos(*console), lista);
        QCOMPARE(campo(*console, "ID_INTEGRACAO_RECURSO").asInteger(), 6);
        // The table and the view each have a current row, and after the change they must still
        // point to the same one.
        QCOMPARE(console->view_Recurso->currentDataRow(), console->MainTable->currentRow());
    }
    QVERIFY(f.errors.isEmpty());
}

// An empty "linha" means that no text may be painted over the list. The text names the user and
// follows the active language.
void TestConsoleIntegracao::listaVaziaDiz_data() {
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<int>("idioma");
    QTest::addColumn<QString>("linha");
    QTest::newRow("sem recursos") << "VISITANTE" << 1 << "Nenhum recurso visível para o usuário VISITANTE";
    QTest::newRow("em inglês") << "VISITANTE" << 3 << "No resource visible to user VISITANTE";
    QTest::newRow("com recursos") << "ADMIN" << 1 << "";
}

void TestConsoleIntegracao::listaVaziaDiz() {
    QFETCH(QString, usuario);
    QFETCH(int, idioma);
    QFETCH(QString, linha);
    ConsoleFixture f(usuario);
    auto console = abreConsole();
    korva::app::LanguageDispatcher idiomas;
    const auto volta = qScopeGuard([&idiomas] { idiomas.setActiveLanguage(1); });
    idiomas.setActiveLanguage(idioma);
    korva::ui::GridView& view = *console->view_Recurso;
    // The view may hold a text without painting it, so the text alone proves nothing. The list is
    // captured with the text and again after it is emptied; a difference shows that it was drawn.
    const QImage comLinha = view.viewport()->grab().toImage();
    const QString texto = view.emptyText();
    view.setEmptyText(QString());
    const bool desenhada = comLinha != view.viewport()->grab().toImage();
    QCOMPARE(desenhada, !linha.isEmpty());
    // With resources in the list the text may well be set but not shown, so its content matters
    // only when it is expected on screen.
    if (!linha.isEmpty())
        QCOMPARE(texto, linha);
    QVERIFY(f.errors.isEmpty());
}

// The question before an initial load over data already integrated answers "Não" to Enter.
void TestConsoleIntegracao::cargaInicialPerguntaComNao() {
    ConsoleFixture f;
    // Leaves a trace in ULTIMA_MENSAGEM if it runs, so a load started by mistake is seen at the
    // end.
    f.defineProcedure("KORVA_MAT.PRC_CARGA_TESTE", "P_ID, P_INICIAL VARCHAR2 DEFAULT 'N'",
                      "UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET ULTIMA_MENSAGEM = 'Carga' WHERE "
                      "ID_INTEGRACAO_RECURSO = :P_ID;");
    // The pointer is what brings up the question, and the emptied message is what the final check
    // relies on.
    f.exec("UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET STORED_PROCEDURE = 'KORVA_MAT.PRC_CARGA_TESTE(NULL)', "
           "PONTEIRO_INTEGRACAO = '01/02/2024 06:00:00', ULTIMA_MENSAGEM = NULL WHERE ID_INTEGRACAO_RECURSO "
           "= 7");
    auto console = abreConsole();
    QVERIFY(seleciona(*console, 7));
    QString padrao;
    korva::test::whenModalOpens(
        [&padrao](QWidget* janela) {
            auto* caixa = qobject_cast<QMessageBox*>(janela);
            if (!caixa)
                return;
            // Read before the key is pressed, because the box closes on Enter. The key then shows
            // that the default button really takes effect.
            padrao =
                caixa->defaultButton() == caixa->button(QMessageBox::No) ? QStringLiteral("Não") : QString();
            QTest::keyClick(caixa, Qt::Key_Return);
        },
        10000, false);
    console->B_CargaInicial->click();
    QCOMPARE(padrao, QStringLiteral("Não"));
    QVERIFY(f.errors.isEmpty());
    // Still null: Enter answered "Não" and the procedure did not run.
    QVERIFY(
        f.value("SELECT ULTIMA_MENSAGEM FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 7")
            .isNull());
}

QTEST_MAIN(TestConsoleIntegracao)
#include "tst_console_integracao.moc"
