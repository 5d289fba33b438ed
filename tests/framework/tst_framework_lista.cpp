// The base single window's keys, the record list window and the filter builder, driven offscreen.
#include "FrameworkFixture.h"
#include "TestWindows.h"

#include "framework/C_FiltroGlobal2.h"
#include "framework/C_Form5.h"
#include "framework/DBCtrlGrid.h"

#include "platform/app/Application.h"
#include "platform/app/LanguageDispatcher.h"
#include "platform/ui/GridView.h"
#include "tests/support/MessageBoxAnswerer.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QtTest>

using korva::framework::makeForm;
using korva::test::MessageBoxAnswerer;
using korva::test::whenModalOpens;

// One row of the filter dialog's criteria, held as text: numbers and dates are given as the user
// would type them. The member order matters, since the test tables fill it with braces and
// adiciona copies it by position.
struct Criterio {
    QString conector, campo, operador, valor1, valor2;
};
// Registers the type with Qt's meta-type system, through which the data-driven tests carry their
// columns to QFETCH.
Q_DECLARE_METATYPE(Criterio)

namespace {

// Writes one criterion as a new posted row. The query must already be open, and its first five
// fields must be connector, field, operator and the two values, in that order, because they are
// addressed by index and not by name.
void adiciona(korva::db::Query& criterios, const Criterio& c) {
    criterios.append();
    const QString valores[] = {c.conector, c.campo, c.operador, c.valor1, c.valor2};
    for (int i = 0; i < 5; ++i)
        criterios.field(i).setAsString(valores[i]);
    criterios.post();
}

// Collects the ID of each row by row index and sorts the result, so that an expected list says
// which rows are present and not in what order they came. Tests that care about the order read the
// current record instead.
QList<int> ids(korva::db::Query& q) {
    QList<int> lista;
    for (int row = 0; row < q.rowCount(); ++row)
        lista << q.value(row, q.fieldIndex(QStringLiteral("ID"))).toInt();
    std::sort(lista.begin(), lista.end());
    return lista;
}

/// Runs the filter dialog on `tabela` with these criteria and presses OK; returns the dialog's OK.
bool filtra(korva::db::Query& tabela, const QList<Criterio>& criterios) {
    // The criteria are put in before Filtro is called, so the dialog starts with them as if they
    // had been remembered from an earlier use.
    auto dialogo = makeForm<TF_FiltroGlobal2>();
    dialogo->Q_Criterio->open();
    for (const Criterio& c : criterios)
        adiciona(*dialogo->Q_Criterio, c);
    // This has to be arranged before Filtro, which returns only once the dialog is done; the click
    // on OK happens while that call is still running.
    whenModalOpens([](QWidget* d) { static_cast<TF_FiltroGlobal2*>(d)->B_OK->click(); });
    dialogo->Filtro(&tabela);
    return dialogo->OK;
}

} // namespace

// The tests share one database fixture, but init refills the item table before each test function
// and each data row, so no test depends on the rows left by the one before.
class TstFrameworkLista : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    // base single window
    void enterPassaAoProximoCampo();
    void enterNaGradeVoltaAPrimeiraColuna();
    void enterNoMemoQuebraALinha();
    void escFechaOuRodaASubstituta();

    // record list window
    void botoes_data();
    void botoes();
    void botoesSeguemAsLinhas();
    void cliqueTituloReescreveAOrdem();
    void cliqueTituloCxGrid();
    void criteriosLembrados();
    void imprimeSemGradeNaoFazNada();
    void imprimeAbreAVisualizacao();
    void idiomas();

    // filter builder
    void filtro_data();
    void filtro();
    void filtroMantemOrdemEParametros();
    void filtroDuasVezesSubstitui();
    void dataInvalida();
    void criterioRejeitado();
    void novaLinhaEOperadorNulo();

private:
    // Created once in initTestCase and kept for the whole run; the windows and queries of the
    // tests read the tables it fills.
    std::unique_ptr<FrameworkFixture> m_db;
    // Messages of the exceptions that reached the application's handler since the last init. A
    // test that expects a quiet window checks that this is empty.
    QStringList m_erros;
};

// The handler captures this object and stays installed for the run, so an exception caught by the
// application ends up in m_erros, where a test can see it.
void TstFrameworkLista::initTestCase() {
    m_db = std::make_unique<FrameworkFixture>();
    korva::app::Application::instance().setExceptionHandler(
        [this](const std::exception& e) { m_erros << QString::fromUtf8(e.what()); });
}

// Runs before each test function and each data row. The expectations below rest on twelve rows in
// which ID n goes with NOME "Item n", VALOR 10 * n and DATA the nth of January 2024; row 3, for
// example, holds 30 and 03/01/2024.
void TstFrameworkLista::init() {
    m_db->fillItems(12);
    // The flags withhold rights instead of granting them, as botoes shows by passing noInsert
    // first and noDelete third; three times false leaves them all in place.
    m_db->setRights(false, false, false);
    m_erros.clear();
}

// ---------------------------------------------------------------- base single window

namespace {

// A window with two line edits and a memo on the base form, enough to see how the base treats
// Enter and Esc in different controls. It also records the calls to B_SairClick and can keep the
// base from closing the window.
class TF_Campos : public TF_Single_Form5 {
public:
    using TF_Single_Form5::formLayout;
    // Qt's default tab order follows the order of creation, so Edit2 comes after Edit1 and the
    // memo after both. Creating them in another order would change where Enter leads.
    TF_Campos() {
        for (const char* nome : {"Edit1", "Edit2"}) {
            auto* edit = new QLineEdit(this);
            // The tests find the edits by these names through findChild, as the class keeps no
            // pointers to them.
            edit->setObjectName(QString::fromLatin1(nome));
            formLayout()->addWidget(edit);
        }
        memo = new QPlainTextEdit(this);
        formLayout()->addWidget(memo);
    }
    QPlainTextEdit* memo;
    // While true, the override below only counts the call and the window stays open.
    bool substituida = false;
    // Counts each call of B_SairClick, whether or not the base method runs afterwards.
    int saidas = 0;
    // Stands in for a window that replaces the base's exit action. Esc must reach this override
    // and not close the window by a way of its own, which the counter makes visible.
    void B_SairClick() override {
        ++saidas;
        if (!substituida)
            TF_Single_Form5::B_SairClick();
    }
};

} // namespace

// Enter in a line edit moves the focus on as Tab would, and leaves no text behind in the field it
// came from.
void TstFrameworkLista::enterPassaAoProximoCampo() {
    auto janela = makeForm<TF_Campos>();
    janela->show();
    // Keyboard focus belongs to the active window, so without this wait focusWidget could still be
    // null when it is read below.
    QVERIFY(QTest::qWaitForWindowActive(janela.get()));
    auto* edit1 = janela->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    edit1->setFocus();
    QTest::keyClick(edit1, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Edit2"));
    QCOMPARE(edit1->text(), QString());
}

// In a grid, Enter walks through the cells of the row instead of leaving the control.
void TstFrameworkLista::enterNaGradeVoltaAPrimeiraColuna() {
    auto janela = makeForm<TF_Campos>();
    korva::db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("SELECT ID, NOME, VALOR FROM KORVA.ITEM ORDER BY ID"));
    q.open();
    korva::db::DataSource ds(&q);
    auto* grade = new korva::ui::DBGrid(janela.get());
    grade->setDataSource(&ds);
    janela->formLayout()->addWidget(grade);
    janela->show();
    QVERIFY(QTest::qWaitForWindowActive(janela.get()));
    grade->setFocus();
    // Row 2, column 2 is the last of the three columns. The first Enter therefore wraps to column
    // 0 of the same row, and the second goes on to column 1.
    grade->setCurrentIndex(grade->model()->index(2, 2));
    QTest::keyClick(grade, Qt::Key_Return);
    QCOMPARE(grade->currentIndex().column(), 0);
    QCOMPARE(grade->currentIndex().row(), 2);
    QTest::keyClick(grade, Qt::Key_Return);
    QCOMPARE(grade->currentIndex().column(), 1);
    // The focus must still be in the grid: here Enter does not pass to the next field as it does
    // in a line edit.
    QCOMPARE(QApplication::focusWidget(), grade);
}

// A memo needs Enter for itself. The key has to arrive there as a line break and must not be taken
// by the base window to move the focus.
void TstFrameworkLista::enterNoMemoQuebraALinha() {
    auto janela = makeForm<TF_Campos>();
    janela->show();
    QVERIFY(QTest::qWaitForWindowActive(janela.get()));
    janela->memo->setFocus();
    QTest::keyClicks(janela->memo, QStringLiteral("a"));
    QTest::keyClick(janela->memo, Qt::Key_Return);
    QTest::keyClicks(janela->memo, QStringLiteral("b"));
    QCOMPARE(janela->memo->toPlainText(), QStringLiteral("a\nb"));
    QCOMPARE(QApplication::focusWidget(), janela->memo);
}

// Checks both sides of Esc: it calls the overridden B_SairClick, and the window closes only when
// that override goes on to the base method.
void TstFrameworkLista::escFechaOuRodaASubstituta() {
    auto janela = makeForm<TF_Campos>();
    janela->substituida = true;
    janela->show();
    QVERIFY(QTest::qWaitForWindowActive(janela.get()));
    auto* edit2 = janela->findChild<QLineEdit*>(QStringLiteral("Edit2"));
    edit2->setFocus();
    QTest::keyClick(edit2, Qt::Key_Escape);
    QCOMPARE(janela->saidas, 1);
    // The override was called but did not pass the call on, so the window is still there.
    QVERIFY(janela->isVisible());

    janela->substituida = false;
    // Queued with a zero delay, the key is sent once the event loop started by exec is running.
    // Sent directly before exec, it would act on a window that is not yet in its modal loop.
    QTimer::singleShot(0, [&] { QTest::keyClick(edit2, Qt::Key_Escape); });
    // Returns because the base method closes the window this time; the counter then stands at 2,
    // one call from each half of the test.
    janela->exec();
    QCOMPARE(janela->saidas, 2);
    QVERIFY(!janela->isVisible());
}

// ---------------------------------------------------------------- record list window

void TstFrameworkLista::botoes_data() {
    // The first four columns are the setup: row count, two withheld rights and whether Alter is
    // hidden. The last four are the expected states of New, Alter, Delete and Print, in that
    // order.
    QTest::addColumn<int>("linhas");
    QTest::addColumn<bool>("noInsert");
    QTest::addColumn<bool>("noDelete");
    QTest::addColumn<bool>("alteraOculto");
    QTest::addColumn<bool>("novo");
    QTest::addColumn<bool>("altera");
    QTest::addColumn<bool>("exclui");
    QTest::addColumn<bool>("imprime");
    QTest::newRow("linhas, todos os direitos")
        << 3 << false << false << false << true << true << true << true;
    // Without rows there is nothing to alter, delete or print, so only New remains enabled.
    QTest::newRow("vazia") << 0 << false << false << false << true << false << false << false;
    // Withholding the right to insert affects New alone; the other three still follow the presence
    // of rows.
    QTest::newRow("sem inserir") << 3 << true << false << false << false << true << true << true;
    // Withholding the right to delete affects Delete alone, even though there are rows.
    QTest::newRow("sem excluir") << 3 << false << true << false << true << true << false << true;
    // Having no rows and having no right to delete act together, and New depends on neither.
    QTest::newRow("sem excluir, vazia") << 0 << false << true << false << true << false << false << false;
    // A hidden button keeps the state it had (enabled from creation).
    QTest::newRow("Altera oculto, vazia") << 0 << false << false << true << true << true << false << false;
}

void TstFrameworkLista::botoes() {
    QFETCH(int, linhas);
    QFETCH(bool, noInsert);
    QFETCH(bool, noDelete);
    QFETCH(bool, alteraOculto);
    QFETCH(bool, novo);
    QFETCH(bool, altera);
    QFETCH(bool, exclui);
    QFETCH(bool, imprime);
    // Replaces the twelve rows of init. Rows and rights are set before the window is made, so it
    // meets them from its creation on.
    m_db->fillItems(linhas);
    m_db->setRights(noInsert, false, noDelete);
    auto lista = makeForm<TF_ListaItens>();
    // Hidden before the window is shown, so that the first update of the button states already
    // finds it hidden.
    if (alteraOculto)
        lista->B_Altera->hide();
    lista->show();
    // Opening the list must not have raised an exception that the application handler swallowed.
    QVERIFY(m_erros.isEmpty());
    QCOMPARE(lista->MainTable->recordCount(), linhas);
    // Each button is paired with the menu action for the same task, and both must show the same
    // state. The messages carry the object name, so a failure tells which of the eight it was.
    const std::tuple<QAbstractButton*, QAction*, bool> pares[] = {{lista->B_Novo, lista->Novo1, novo},
                                                                  {lista->B_Altera, lista->Altera1, altera},
                                                                  {lista->B_Exclui, lista->Exclui1, exclui},
                                                                  {lista->B_Print, lista->Imprime1, imprime}};
    for (const auto& [botao, item, esperado] : pares) {
        QVERIFY2(botao->isEnabled() == esperado, qPrintable(botao->objectName()));
        QVERIFY2(item->isEnabled() == esperado, qPrintable(item->objectName()));
    }
}

// The states checked in botoes at opening must also follow later changes: a posted row, a deleted
// one and a reopened query.
void TstFrameworkLista::botoesSeguemAsLinhas() {
    m_db->fillItems(0);
    auto lista = makeForm<TF_ListaItens>();
    lista->show();
    QVERIFY(!lista->B_Altera->isEnabled());
    // A posted row enables Alter, Delete and Print; deleting it disables them again.
    lista->MainTable->append();
    // The table started empty, so this one posted row is what turns the three buttons on, and
    // removing it leaves the list empty again.
    lista->MainTable->fieldByName(QStringLiteral("ID")).setAsInteger(99);
    lista->MainTable->post();
    QVERIFY(lista->B_Altera->isEnabled() && lista->B_Exclui->isEnabled() && lista->B_Print->isEnabled());
    lista->MainTable->remove();
    QVERIFY(!lista->B_Altera->isEnabled() && !lista->B_Exclui->isEnabled() && !lista->Imprime1->isEnabled());
    // And a reopen that finds rows.
    m_db->fillItems(1);
    // fillItems writes to the database behind the open query, so the list has to be closed and
    // opened again to find the new row.
    lista->MainTable->close();
    lista->MainTable->open();
    QVERIFY(lista->B_Exclui->isEnabled() && lista->Exclui1->isEnabled());
    // Shortcuts click their buttons.
    QVERIFY(QTest::qWaitForWindowActive(lista.get()));
    // The list window logs each action in acoes. The final comparison therefore proves both which
    // key leads to which action and that each press ran its action exactly once.
    QTest::keyClick(lista.get(), Qt::Key_Insert);
    QTest::keyClick(lista.get(), Qt::Key_Delete, Qt::ControlModifier);
    // Alt+Enter opens the record, from the main keyboard and from the keypad.
    QTest::keyClick(lista.get(), Qt::Key_Return, Qt::AltModifier);
    QTest::keyClick(lista.get(), Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier);
    QCOMPARE(lista->acoes, (QStringList{"novo", "exclui", "altera", "altera"}));
}

// A click on a heading sorts in the database, by rewriting the ORDER BY part of the list's SQL and
// opening the query again, and not by sorting the rows in the grid.
void TstFrameworkLista::cliqueTituloReescreveAOrdem() {
    auto lista = makeForm<TF_ListaItens>();
    // The base SELECT is a single line without marker comments, so the first click has to add the
    // markers itself. It is set before show, which opens the query.
    lista->MainTable->setSql(
        QStringLiteral("SELECT * FROM (SELECT ID, NOME, DATA, VALOR FROM KORVA.ITEM) ITENS"));
    lista->show();
    QVERIFY(QTest::qWaitForWindowExposed(lista.get()));
    QHeaderView* titulo = lista->DBGrid1->horizontalHeader();
    auto clica = [&](const QString& campo) {
        // The section is looked up by field name and the click lands five pixels inside its left
        // edge. Mouse events go to the header's viewport, whose coordinates
        // sectionViewportPosition already uses.
        const int secao = lista->DBGrid1->columnIndex(campo);
        QTest::mouseClick(titulo->viewport(), Qt::LeftButton, {},
                          QPoint(titulo->sectionViewportPosition(secao) + 5, titulo->height() / 2));
    };
    clica(QStringLiteral("NOME"));
    QCOMPARE(lista->MainTable->sql(),
             (QStringList{"SELECT * FROM (SELECT ID, NOME, DATA, VALOR FROM KORVA.ITEM) ITENS",
                          "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}));
    QVERIFY(lista->MainTable->active());
    // NOME is text, so "Item 10" sorts directly after "Item 1" and ahead of "Item 2". This shows
    // that the database's order is really in use.
    QCOMPARE(lista->MainTable->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Item 1"));
    lista->MainTable->next();
    QCOMPARE(lista->MainTable->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Item 10"));
    clica(QStringLiteral("VALOR"));
    // The second click replaces the sort line instead of adding another; the first line, the base
    // SELECT, is skipped by mid(1).
    QCOMPARE(lista->MainTable->sql().mid(1),
             (QStringList{"/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"VALOR\""}));
    QCOMPARE(lista->MainTable->recordCount(), 12);
}

// The same rewriting for the other kind of grid, where the direction is chosen from the sort that
// the view shows at the moment of the call.
void TstFrameworkLista::cliqueTituloCxGrid() {
    auto lista = makeForm<TF_ListaItens>();
    auto* visao = new korva::ui::GridView(lista.get());
    visao->setObjectName(QStringLiteral("view_Itens"));
    visao->setColumns({korva::ui::GridColumn::text("c1", "Id", "ID", 40),
                       korva::ui::GridColumn::text("c2", "Nome", "NOME", 80),
                       korva::ui::GridColumn::text("c3", "Valor", "VALOR", 60)});
    visao->setDataSource(lista->DS_MainTable);
    lista->show();
    // Column 2 is VALOR. The calls below pass 0 and 1 as the clicked column, and the SQL must name
    // VALOR all the same.
    visao->setCurrentIndex(visao->model()->index(0, 2));
    // The focused column decides, whatever header was clicked.
    lista->CliqueTituloCxGrid(visao, 0);
    QCOMPARE(lista->MainTable->sql().last(), QStringLiteral("ORDER BY \"VALOR\" ASC"));
    // With the view now marked as ascending on VALOR, the next call must ask for the opposite
    // direction. The view's own sort mark is not changed by the call, as the checks below confirm.
    visao->gridModel()->sortBy(2, Qt::AscendingOrder);
    visao->setCurrentIndex(visao->model()->index(0, 2));
    lista->CliqueTituloCxGrid(visao, 1);
    QCOMPARE(lista->MainTable->sql().last(), QStringLiteral("ORDER BY \"VALOR\" DESC"));
    QCOMPARE(visao->gridModel()->sortColumn(), 2);
    QCOMPARE(visao->gridModel()->sortOrder(), Qt::AscendingOrder);
    // Descending by VALOR, the first of the twelve rows is the one with 12 * 10 = 120.
    QCOMPARE(lista->MainTable->fieldByName(QStringLiteral("VALOR")).asInteger(), 120);
}

// The list keeps a copy of the criteria in Q_Criterio_Filtro2 and gives it to the dialog at the
// next opening. Only OK updates the copy, and closing the window empties it.
void TstFrameworkLista::criteriosLembrados() {
    auto lista = makeForm<TF_ListaItens>();
    lista->show();
    QVERIFY(QTest::qWaitForWindowActive(lista.get()));
    // OK with one criterion: the list is filtered and the criterion remembered.
    whenModalOpens([](QWidget* d) {
        auto* filtro = static_cast<TF_FiltroGlobal2*>(d);
        // VALOR above 100 leaves the rows with 110 and 120, which are IDs 11 and 12.
        adiciona(*filtro->Q_Criterio, {"E", "VALOR", "MAIOR", "100", ""});
        filtro->B_OK->click();
    });
    QTest::keyClick(lista.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(ids(*lista->MainTable), (QList<int>{11, 12}));
    QCOMPARE(lista->Q_Criterio_Filtro2->recordCount(), 1);

    // Cancel after changing the criteria: neither the list nor the remembered criteria change.
    int vistos = -1;
    whenModalOpens([&](QWidget* d) {
        auto* filtro = static_cast<TF_FiltroGlobal2*>(d);
        vistos = filtro->Q_Criterio->recordCount();
        QCOMPARE(filtro->Q_Criterio->fieldByName(QStringLiteral("VALOR1")).asString().trimmed(),
                 QStringLiteral("100"));
        // Had this been applied, only ID 12 would remain; the two rows found after Cancel show
        // that it was dropped.
        adiciona(*filtro->Q_Criterio, {"E", "ID", "IGUAL", "12", ""});
        filtro->B_Cancela->click();
    });
    lista->B_Filtro->click();
    QCOMPARE(vistos, 1);
    QCOMPARE(ids(*lista->MainTable), (QList<int>{11, 12}));
    QCOMPARE(lista->Q_Criterio_Filtro2->recordCount(), 1);

    // Closing forgets them; the next showing starts without criteria.
    lista->close();
    lista->show();
    whenModalOpens([&](QWidget* d) {
        auto* filtro = static_cast<TF_FiltroGlobal2*>(d);
        vistos = filtro->Q_Criterio->recordCount();
        filtro->B_Cancela->click();
    });
    lista->B_Filtro->click();
    QCOMPARE(vistos, 0);
}

// Without a grid there is nothing to build a listing from, so Print must return without opening a
// window.
void TstFrameworkLista::imprimeSemGradeNaoFazNada() {
    auto lista = makeForm<TF_ListaItens>();
    lista->Grid = nullptr;
    lista->show();
    bool abriu = false;
    whenModalOpens(
        [&](QWidget* d) {
            abriu = true;
            d->close();
        },
        300);
    lista->B_Print->click();
    // Waits longer than the 300 given to whenModalOpens, so a preview that opened late would still
    // be noticed.
    QTest::qWait(400);
    QVERIFY(!abriu);
}

void TstFrameworkLista::imprimeAbreAVisualizacao() {
    auto lista = makeForm<TF_ListaItens>();
    lista->show();
    QVERIFY(QTest::qWaitForWindowActive(lista.get()));
    QString tipo;
    // Records the class of the window that opens and closes it at once. The key press below
    // returns after that, so tipo is already set when it is compared.
    whenModalOpens([&](QWidget* d) {
        tipo = QString::fromLatin1(d->metaObject()->className());
        d->close();
    });
    QTest::keyClick(lista.get(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(tipo, QStringLiteral("QPrintPreviewDialog"));
}

// Switching the language must reach the buttons and menu items of a window that already exists, as
// well as texts fetched later with tr.
void TstFrameworkLista::idiomas() {
    auto lista = makeForm<TF_ListaItens>();
    korva::app::LanguageDispatcher idioma;
    idioma.setActiveLanguage(3);
    // The window takes on its new texts through the event loop, so the comparison is retried until
    // they arrive instead of being made once.
    QTRY_COMPARE(lista->B_Novo->text(), QStringLiteral("&New"));
    QCOMPARE(lista->B_Localiza->text(), QStringLiteral("&Find"));
    QCOMPARE(lista->Sair1->text(), QStringLiteral("E&xit"));
    // Translations are looked up by the exact source text together with the identifier, so the
    // trailing blank belongs to the key and has to be kept.
    QCOMPARE(TF_EntryGrid5::tr("Listagem ", "IDS_0"), QStringLiteral("Report "));
    QCOMPARE(TF_DetailGrid5::tr("Dados alterados. Deseja gravar o registro?", "IDS_1"),
             QStringLiteral("Do you save record?"));
    idioma.setActiveLanguage(2);
    QTRY_COMPARE(lista->B_Altera->text(), QStringLiteral("&Edita"));
    QCOMPARE(TF_EntryGrid5::tr("Listagem ", "IDS_0"), QStringLiteral("Listado "));
    // Ends on language 1, whose texts are the Portuguese ones written in the source; later tests
    // compare their messages with those.
    idioma.setActiveLanguage(1);
    QTRY_COMPARE(lista->B_Exclui->text(), QStringLiteral("&Exclui"));
    QCOMPARE(TF_EntryGrid5::tr("Listagem ", "IDS_0"), QStringLiteral("Listagem "));
}

// ---------------------------------------------------------------- filter builder

void TstFrameworkLista::filtro_data() {
    QTest::addColumn<QList<Criterio>>("criterios");
    QTest::addColumn<QList<int>>("esperados");
    // The text may stand anywhere in the name: "m 1" occurs in "Item 1", "Item 10", "Item 11" and
    // "Item 12".
    QTest::newRow("CONTENDO texto") << QList<Criterio>{{"E", "NOME", "CONTENDO", "m 1", ""}}
                                    << QList<int>{1, 10, 11, 12};
    QTest::newRow("INICIADO") << QList<Criterio>{{"E", "NOME", "INICIADO", "Item 1", ""}}
                              << QList<int>{1, 10, 11, 12};
    // Matches the end of the name, so "Item 2" and "Item 12" both qualify.
    QTest::newRow("FINALIZADO") << QList<Criterio>{{"E", "NOME", "FINALIZADO", "2", ""}} << QList<int>{2, 12};
    QTest::newRow("IGUAL número") << QList<Criterio>{{"E", "VALOR", "IGUAL", "30", ""}} << QList<int>{3};
    // Two criteria joined with E: without ID 1 and below 4, IDs 2 and 3 remain.
    QTest::newRow("DIFERENTE") << QList<Criterio>{{"E", "ID", "DIFERENTE", "1", ""},
                                                  {"E", "ID", "MENOR", "4", ""}}
                               << QList<int>{2, 3};
    // Both limits count: 50 and 60 are themselves values of rows 5 and 6.
    QTest::newRow("MAIOR IGUAL e MENOR IGUAL")
        << QList<Criterio>{{"E", "VALOR", "MAIOR IGUAL", "50", ""}, {"E", "VALOR", "MENOR IGUAL", "60", ""}}
        << QList<int>{5, 6};
    // Dates are read as day/month/year, so the range runs from 3 to 5 January, and both end days
    // are included.
    QTest::newRow("ENTRE datas fechado")
        << QList<Criterio>{{"E", "DATA", "ENTRE", "03/01/2024", "05/01/2024"}} << QList<int>{3, 4, 5};
    QTest::newRow("MAIOR data") << QList<Criterio>{{"E", "DATA", "MAIOR", "10/01/2024", ""}}
                                << QList<int>{11, 12};
    // The value is a list separated by commas. Quotes around an entry and the blank after the
    // comma are not part of the name looked for.
    QTest::newRow("DENTRO com aspas")
        << QList<Criterio>{{"E", "NOME", "DENTRO", "'Item 2', Item 3", ""}} << QList<int>{2, 3};
    // Only the row that filtro adds has no name, hence the single ID 13.
    QTest::newRow("NULO") << QList<Criterio>{{"E", "NOME", "NULO", "", ""}} << QList<int>{13};
    // A, OU B, E C: A or (B and C), the database's precedence.
    QTest::newRow("A OU B E C") << QList<Criterio>{{"E", "VALOR", "IGUAL", "10", ""},
                                                   {"OU", "ID", "MAIOR", "10", ""},
                                                   {"E", "NOME", "FINALIZADO", "2", ""}}
                                << QList<int>{1, 12};
    // The whole value, quotes included, is compared with NOME as plain text. No item has such a
    // name, so the result is empty.
    QTest::newRow("valor com aspas não muda o texto")
        << QList<Criterio>{{"E", "NOME", "IGUAL", "x' OR '1'='1", ""}} << QList<int>{};
    // OK without criteria is valid too and leaves all rows in the list.
    QTest::newRow("sem critérios") << QList<Criterio>{}
                                   << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
}

void TstFrameworkLista::filtro() {
    QFETCH(QList<Criterio>, criterios);
    QFETCH(QList<int>, esperados);
    // A thirteenth row without NOME or DATA gives NULO something to find. It also shows that text
    // and date comparisons pass over nulls, as ID 13 is missing from their results. The refill in
    // init removes it before the next data row.
    m_db->exec(QStringLiteral("INSERT INTO KORVA.ITEM (ID, NOME, VALOR) VALUES (13, NULL, 130)"));
    korva::db::Query tabela(QStringLiteral("Data_Base"));
    tabela.setSql(FrameworkFixture::listSql());
    tabela.open();
    QVERIFY(filtra(tabela, criterios));
    QCOMPARE(ids(tabela), esperados);
    // No typed value in the text: condition lines hold only names, operators and parameters.
    const QStringList sql = tabela.sql();
    // Walks the lines after "WHERE " up to the sort marker and the ORDER BY line, which are the
    // last two. Without a WHERE line, indexOf gives -1, i starts at 0 and the loop does not run.
    for (qsizetype i = sql.indexOf(QStringLiteral("WHERE ")) + 1; i > 0 && i < sql.size() - 2; ++i) {
        const QString resto =
            QString(sql[i]).remove(QRegularExpression(QStringLiteral(":FILTRO_GLOBAL_\\d+")));
        // The field names used in the data contain no digits, so once the parameter names are
        // removed, a digit or quote could only come from a typed value.
        QVERIFY2(!resto.contains(QRegularExpression(QStringLiteral("[0-9']"))), qPrintable(sql[i]));
    }
    QCOMPARE(tabela.sql().last(), QStringLiteral("ORDER BY ID"));
}

// Filtering must leave alone what the list's own SQL brings along: its parameter with its value,
// and its sort.
void TstFrameworkLista::filtroMantemOrdemEParametros() {
    korva::db::Query tabela(QStringLiteral("Data_Base"));
    tabela.setSql(
        QStringList{"SELECT * FROM (SELECT ID, NOME, VALOR FROM KORVA.ITEM WHERE VALOR >= :MINIMO) I",
                    "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY ID DESC"});
    tabela.paramByName(QStringLiteral("MINIMO")).setAsInteger(50);
    tabela.open();
    // The base keeps VALOR from 50 up and the filter keeps what is below 80, which leaves 50, 60
    // and 70, or IDs 5 to 7. The descending sort makes 7 the current record.
    QVERIFY(filtra(tabela, {{"E", "VALOR", "MENOR", "80", ""}}));
    QCOMPARE(tabela.sql(),
             (QStringList{"SELECT * FROM (SELECT ID, NOME, VALOR FROM KORVA.ITEM WHERE VALOR >= :MINIMO) I",
                          "/* Clausula WHERE */", "WHERE ", "  \"VALOR\" < :FILTRO_GLOBAL_1",
                          "/* Clausula ORDER BY */", "ORDER BY ID DESC"}));
    QCOMPARE(tabela.paramByName(QStringLiteral("MINIMO")).asInteger(), 50);
    QCOMPARE(tabela.fieldByName(QStringLiteral("ID")).asInteger(), 7);
    QCOMPARE(ids(tabela), (QList<int>{5, 6, 7}));
    // OK with no criteria gives the base text and its sort back.
    QVERIFY(filtra(tabela, {}));
    QCOMPARE(tabela.sql(),
             (QStringList{"SELECT * FROM (SELECT ID, NOME, VALOR FROM KORVA.ITEM WHERE VALOR >= :MINIMO) I",
                          "/* Clausula ORDER BY */", "ORDER BY ID DESC"}));
    // With the filter gone, MINIMO still applies: VALOR from 50 to 120 makes eight rows.
    QCOMPARE(tabela.recordCount(), 8);
}

void TstFrameworkLista::filtroDuasVezesSubstitui() {
    korva::db::Query tabela(QStringLiteral("Data_Base"));
    tabela.setSql(FrameworkFixture::listSql());
    tabela.open();
    QVERIFY(filtra(tabela, {{"E", "ID", "MENOR", "3", ""}}));
    // Were this added to the first filter, ID below 3 and above 10 could not both hold and the
    // list would be empty. Finding 11 and 12 proves the replacement.
    QVERIFY(filtra(tabela, {{"E", "ID", "MAIOR", "10", ""}}));
    QCOMPARE(ids(tabela), (QList<int>{11, 12}));
    QCOMPARE(tabela.sqlText().count(QStringLiteral("Clausula WHERE")), 1);
}

void TstFrameworkLista::dataInvalida() {
    korva::db::Query tabela(QStringLiteral("Data_Base"));
    tabela.setSql(FrameworkFixture::listSql());
    tabela.open();
    // Kept to prove that a refused filter leaves the query's text exactly as it was.
    const QStringList antes = tabela.sql();
    // Must exist before the dialog runs, because the message box is modal and nobody would answer
    // it. It also records what each box showed.
    MessageBoxAnswerer respostas(QMessageBox::Ok);
    // The first date is valid and the second has month 13 when read as day/month/year, so the end
    // of the range has to be checked as well as its start.
    QVERIFY(!filtra(tabela, {{"E", "DATA", "ENTRE", "01/01/2024", "1/13/2024"}}));
    QCOMPARE(respostas.count(), 1);
    QCOMPARE(respostas.box(0).text, QStringLiteral("Data Inválida!\n\rFormato válido : DD/MM/AAAA"));
    QCOMPARE(respostas.box(0).icon, QMessageBox::Critical);
    QCOMPARE(tabela.sql(), antes);
    // The list must stay open with its twelve rows, so that the user sees the same data as before
    // the refusal.
    QVERIFY(tabela.active());
    QCOMPARE(tabela.recordCount(), 12);
}

void TstFrameworkLista::criterioRejeitado() {
    korva::db::Query tabela(QStringLiteral("Data_Base"));
    tabela.setSql(FrameworkFixture::listSql());
    tabela.open();
    const QStringList antes = tabela.sql();
    MessageBoxAnswerer respostas(QMessageBox::Ok);
    // The field does not exist in the list, so the criterion cannot be applied. The user gets one
    // message, and the earlier text and rows are back afterwards.
    QVERIFY(!filtra(tabela, {{"E", "NAO_EXISTE", "IGUAL", "1", ""}}));
    QCOMPARE(respostas.count(), 1);
    QCOMPARE(respostas.box(0).text, QStringLiteral("Erro no Critério de Seleção!"));
    QCOMPARE(tabela.sql(), antes);
    QCOMPARE(tabela.recordCount(), 12);
}

// Checks the dialog from within while it is open, so it does not use filtra, which presses OK at
// once.
void TstFrameworkLista::novaLinhaEOperadorNulo() {
    korva::db::Query tabela(QStringLiteral("Data_Base"));
    tabela.setSql(FrameworkFixture::listSql());
    tabela.open();
    auto dialogo = makeForm<TF_FiltroGlobal2>();
    dialogo->Q_Criterio->open();
    whenModalOpens([&](QWidget*) {
        // Inserting through the navigator, as a user would, brings in the default values checked
        // next: connector E, operator IGUAL and the field ID.
        dialogo->DBNavigator1->click(korva::ui::DBNavigator::Insert);
        korva::db::Query& q = *dialogo->Q_Criterio;
        QCOMPARE(q.fieldByName(QStringLiteral("CONECTOR")).asString(), QStringLiteral("E"));
        QCOMPARE(q.fieldByName(QStringLiteral("OPERADOR")).asString(), QStringLiteral("IGUAL"));
        QCOMPARE(q.fieldByName(QStringLiteral("CAMPO")).asString(), QStringLiteral("ID"));
        QCOMPARE(dialogo->DBComboBox1->currentText(), QStringLiteral("ID"));
        // Both values are filled first, so that finding them null after NULO is chosen shows they
        // were cleared.
        q.fieldByName(QStringLiteral("VALOR1")).setAsString(QStringLiteral("5"));
        q.fieldByName(QStringLiteral("VALOR2")).setAsString(QStringLiteral("6"));
        const int nulo = dialogo->DBComboBox2->findText(QStringLiteral("NULO"));
        dialogo->DBComboBox2->setCurrentIndex(nulo);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand to trigger the dialog's reaction.
        emit dialogo->DBComboBox2->activated(nulo);
        QVERIFY(q.fieldByName(QStringLiteral("VALOR1")).isNull());
        QVERIFY(q.fieldByName(QStringLiteral("VALOR2")).isNull());
        QCOMPARE(dialogo->DBEdit1->text(), QString());
        // With NULO there is no value to type: clicking an edit must leave it read-only and, for
        // the first one, show the forbidden cursor.
        QTest::mouseClick(dialogo->DBEdit1, Qt::LeftButton);
        QVERIFY(dialogo->DBEdit1->isReadOnly());
        QCOMPARE(dialogo->DBEdit1->cursor().shape(), Qt::ForbiddenCursor);
        QTest::mouseClick(dialogo->DBEdit2, Qt::LeftButton);
        QVERIFY(dialogo->DBEdit2->isReadOnly());
        // Ends the modal dialog so that the Filtro call below can return, with OK left false.
        dialogo->B_Cancela->click();
    });
    dialogo->Filtro(&tabela);
    QVERIFY(!dialogo->OK);
}

// Supplies main with a QApplication. As the test class is declared in a .cpp file, its generated
// meta-object code has to be included after it.
QTEST_MAIN(TstFrameworkLista)
#include "tst_framework_lista.moc"
