// The three single-pick search dialogs driven offscreen over an embedded database.
#include "BaseTeste.h"

#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/app/Application.h"
#include "platform/app/LanguageDispatcher.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "tests/support/MessageBoxAnswerer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using korva::framework::Form;
using korva::pesquisa::MarcadorOrderBy;
using korva::pesquisa::MarcadorWhere;
using korva::test::MessageBoxAnswerer;
using korva::test::whenModalOpens;

namespace {

// Drives three modal search dialogs over an embedded database and checks what they find, show and
// return. A lambda given to whenModalOpens types, clicks and records state while Open is running;
// the test compares the recorded values after Open returns. The lambda must therefore be
// registered before Open is called, and something in it has to make the dialog close.
// TF_PesquisaGlobal2 and TF_PesquisaGlobal5 receive a select and add their own condition, while
// TF_PesquisaGlobal runs a text that already contains :WordSearch. Errors reaching the
// application's exception handler collect in m_erros.
const QString kApis = QStringLiteral("select ID_INTEGRACAO_API, NOME from KORVA_MAT.INTEGRACAO_API");

// The field index counts from 0, unlike the field numbers passed to Open, which count from 1: for
// kApis, 0 reads the id here and 1 reads the name.
QStringList coluna(korva::db::Query& q, int campo) {
    QStringList valores;
    for (int linha = 0; linha < q.rowCount(); ++linha)
        valores << q.value(linha, campo).toString();
    return valores;
}

// Types "boi" in the word field, presses the key in the control and tells what the dialog did:
// "busca" when it searched (two rows left, the grid focused), "OK1" when it returned a row.
template <typename Dialogo>
QString acaoDaTecla(Dialogo& dlg, const std::function<QVariant()>& abre, const QString& controle, int tecla,
                    int modificadores) {
    // Stays empty when the key did nothing recognisable, so a dead key matches neither "busca" nor
    // "OK1" and the comparison fails.
    QString feito;
    whenModalOpens([&](QWidget*) {
        dlg.Word_Search->setText(QStringLiteral("boi"));
        // The cast gives both branches a common type; the grid and the word field are different
        // widget classes.
        QWidget* alvo =
            controle == QLatin1String("DBGrid1") ? static_cast<QWidget*>(dlg.DBGrid1) : dlg.Word_Search;
        dlg.activateWindow();
        if (!QTest::qWaitForWindowActive(&dlg))
            qWarning("the dialog did not become active");
        alvo->setFocus();
        QTest::keyClick(alvo, Qt::Key(tecla), Qt::KeyboardModifiers(modificadores));
        // Still visible means the key did not return a row. A search for "boi" leaves Boi Gordo
        // and boiada, hence the two rows expected. Cancelling then ends the modal run, whatever
        // the key did.
        if (dlg.isVisible()) {
            if (dlg.DBGrid1->hasFocus() && dlg.Query->recordCount() == 2)
                feito = QStringLiteral("busca");
            dlg.B_Cancela->click();
        }
    });
    const QVariant escolhido = abre();
    // A row counts as "OK1" only when no search was seen; after a search the dialog was cancelled
    // and the result says nothing about the key.
    return feito.isEmpty() && !escolhido.isNull() ? QStringLiteral("OK1") : feito;
}

} // namespace

// Qt Test calls initTestCase once, and init and cleanup around each test function and data row. A
// test thus starts with its own database in m_base and an empty m_erros, and may change the data
// freely.
class TstPesquisaDialogos : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void palavra2_data();
    void palavra2();
    void buscaETituloConvivem();
    void cancelaRetornaNulo_data();
    void cancelaRetornaNulo();
    void selectRecusadoLevantaAntesDeMostrar();

    void umaLinhaFechaSozinho();
    void variasLinhasFicaNaPrimeira();
    void palavraVaziaComEnter();
    void rowidOcultoEContadoNoCampoPadrao();
    void estiloSimples();
    void semOperadorBancoRecusa();

    void traduzidoBuscaPeloOperadorEscolhido();
    void pesquisaGlobalPadraoEResultados();
    void pesquisaGlobalAlternaOrdem();
    void pesquisaGlobalRecuperaFiltro();
    void pesquisaGlobalConsultaInvalidaAbreVazio();

    void enterDoTeclado_data();
    void enterDoTeclado();

private:
    std::unique_ptr<BaseTeste> m_base;
    QStringList m_erros;
};

void TstPesquisaDialogos::initTestCase() {
    // Installed once for the whole run. The lambda keeps a pointer to this object and just records
    // the message, so tests can assert how many errors were reported.
    korva::app::Application::instance().setExceptionHandler(
        [this](const std::exception& e) { m_erros << QString::fromUtf8(e.what()); });
}

void TstPesquisaDialogos::init() {
    m_base = std::make_unique<BaseTeste>();
    m_erros.clear();
    // The names are chosen to tell filters apart: "Boi Gordo" and "boiada" differ in case, and the
    // third holds an apostrophe and a percent sign. Their ids are 1 to 5 in this order, and the
    // tests below rely on them.
    const QStringList nomes = {"TESSIVARAPI", "Boi Gordo", "O'Brien 50% Ltda", "boiada", "Zebu"};
    for (int i = 0; i < nomes.size(); ++i)
        m_base->exec("insert into KORVA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME) values (:id, :nome)",
                     {{"id", i + 1}, {"nome", nomes[i]}});
}

void TstPesquisaDialogos::cleanup() {
    // Destroying the database here matters: the assignment in init builds the new object before
    // releasing the old one, so two databases would otherwise be attached under the same name for
    // a moment.
    m_base.reset();
}

// The ids are listed in the order the rows are expected. Field 2 is NOME.
void TstPesquisaDialogos::palavra2_data() {
    QTest::addColumn<int>("campo");
    QTest::addColumn<QString>("operador");
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QString>("palavra");
    QTest::addColumn<QStringList>("ids");
    // The blanks around the word are dropped and both sides are compared in upper case, so ids 2
    // and 4 match.
    QTest::newRow("contendo maiusculas") << 2 << "Contendo"
                                         << "RadioMaiuscula"
                                         << " boi " << QStringList{"2", "4"};
    // Case counts in this mode: "boi" starts "boiada" but not "Boi Gordo".
    QTest::newRow("iniciado identico") << 2 << "Iniciado"
                                       << "RadioIdentico"
                                       << "boi" << QStringList{"4"};
    // The typed word is lowered too, so "LTDA" matches the ending "Ltda" of id 3.
    QTest::newRow("finalizado minusculas") << 2 << "Finalizado"
                                           << "RadioMinuscula"
                                           << "LTDA" << QStringList{"3"};
    QTest::newRow("igual identico") << 2 << "="
                                    << "RadioIdentico"
                                    << "Boi Gordo" << QStringList{"2"};
    QTest::newRow("diferente") << 2 << "<>"
                               << "RadioIdentico"
                               << "Zebu" << QStringList{"1", "2", "3", "4"};
    QTest::newRow("aspas e porcento vinculados") << 2 << "Contendo"
                                                 << "RadioMaiuscula"
                                                 << "o'brien 50%" << QStringList{"3"};
    // The word is ordinary text to compare, and no name contains it. Were it part of the
    // statement, its "or 1=1" would change the condition and bring back other rows.
    QTest::newRow("texto de injecao nada encontra") << 2 << "Contendo"
                                                    << "RadioIdentico"
                                                    << "x') or 1=1 or ('a'='a" << QStringList{};
}

// Each case mode and operator filters by the bound word; the statement text never holds the word.
void TstPesquisaDialogos::palavra2() {
    QFETCH(int, campo);
    QFETCH(QString, operador);
    QFETCH(QString, modo);
    QFETCH(QString, palavra);
    QFETCH(QStringList, ids);
    auto dlg = korva::framework::makeForm<TF_PesquisaGlobal2>();
    QStringList achados;
    QString texto;
    whenModalOpens([&](QWidget*) {
        dlg->findChild<QRadioButton*>(modo)->setChecked(true);
        dlg->ComboBox2->setCurrentText(operador);
        dlg->Word_Search->setText(palavra);
        pressiona(dlg->Word_Search, Qt::Key_Return);
        // Rows and text are recorded before cancelling, because the query does not stay open after
        // the dialog returns; buscaETituloConvivem checks that.
        achados = coluna(*dlg->Query, 0);
        texto = dlg->Query->sqlText();
        dlg->B_Cancela->click();
    });
    QVERIFY(dlg->Open(kApis, 1, campo, 1, pgWordSearch).isNull());
    // An empty id list could also come from a failed statement, so the absence of errors is
    // checked before the rows.
    QCOMPARE(m_erros, QStringList{});
    QCOMPARE(achados, ids);
    QVERIFY(!texto.contains(palavra.trimmed(), Qt::CaseInsensitive));
    QVERIFY(texto.contains(":PalavraPesquisa"));
}

// A second search replaces the first condition and keeps the title-click sort, and the other way round.
void TstPesquisaDialogos::buscaETituloConvivem() {
    auto dlg = korva::framework::makeForm<TF_PesquisaGlobal2>();
    QStringList depoisDoTitulo, depoisDaBusca;
    QStringList sqlFinal;
    whenModalOpens([&](QWidget*) {
        dlg->Word_Search->setText("o");
        dlg->B_Pesquisa->click();
        dlg->DBGrid1TitleClick("NOME");
        depoisDoTitulo = coluna(*dlg->Query, 1);
        dlg->Word_Search->setText("b");
        dlg->B_Pesquisa->click();
        depoisDaBusca = coluna(*dlg->Query, 1);
        sqlFinal = dlg->Query->sql();
        dlg->B_OK->click();
    });
    // Operator 1 means "contains" in this dialog: searching "b" also finds Zebu. In
    // TF_PesquisaGlobal5 the same number selects "Starting", as
    // traduzidoBuscaPeloOperadorEscolhido shows.
    const QVariant escolhido = dlg->Open(kApis, 2, 2, 1, pgWordSearch);
    // Sorting is case sensitive, with capitals before small letters, so boiada comes last.
    QCOMPARE(depoisDoTitulo, (QStringList{"Boi Gordo", "O'Brien 50% Ltda", "boiada"}));
    QCOMPARE(depoisDaBusca, (QStringList{"Boi Gordo", "O'Brien 50% Ltda", "Zebu", "boiada"}));
    // One marker of each kind after two searches and a title click shows that the sections are
    // replaced, not stacked.
    QCOMPARE(sqlFinal.count(MarcadorWhere), 1);
    QCOMPARE(sqlFinal.count(MarcadorOrderBy), 1);
    // Everything from the condition marker on must be these four lines, with the condition before
    // the sort; the reverse order would not be valid SQL.
    QCOMPARE(sqlFinal.mid(sqlFinal.indexOf(MarcadorWhere)),
             (QStringList{MarcadorWhere, "WHERE UPPER(\"NOME\") LIKE :PalavraPesquisa", MarcadorOrderBy,
                          "ORDER BY \"NOME\""}));
    QCOMPARE(escolhido.toString(), QString("Boi Gordo"));
    QVERIFY(!dlg->Query->active());
}

void TstPesquisaDialogos::cancelaRetornaNulo_data() {
    QTest::addColumn<int>("como");
    QTest::newRow("botao") << 0;
    QTest::newRow("esc") << 1;
    QTest::newRow("fechar janela") << 2;
    QTest::newRow("ok sem linhas") << 3;
}

void TstPesquisaDialogos::cancelaRetornaNulo() {
    QFETCH(int, como);
    auto dlg = korva::framework::makeForm<TF_PesquisaGlobal5>();
    whenModalOpens([&](QWidget*) {
        switch (como) {
        case 0:
            dlg->B_Cancela->click();
            break;
        case 1:
            pressiona(dlg->DBGrid1, Qt::Key_Escape);
            break;
        case 2:
            dlg->close();
            break;
        // No name matches the word, so OK has no row to return and must give null like a cancel.
        default:
            dlg->Word_Search->setText("nada disso");
            dlg->B_Localiza->click();
            dlg->B_OK->click();
        }
    });
    QVERIFY(dlg->Open(kApis, 2, 2, 3, pgWordSearch, {}).isNull());
    QVERIFY(dlg->isHidden());
}

void TstPesquisaDialogos::selectRecusadoLevantaAntesDeMostrar() {
    auto dlg = korva::framework::makeForm<TF_PesquisaGlobal2>();
    // No lambda is registered, since the dialog never opens: the error leaves Open and reaches the
    // caller directly. TF_PesquisaGlobal behaves differently, see
    // pesquisaGlobalConsultaInvalidaAbreVazio.
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             dlg->Open("select X from TABELA_QUE_NAO_EXISTE", 1, 1, 1, pgWordSearch));
    QVERIFY(dlg->isHidden());
}

void TstPesquisaDialogos::umaLinhaFechaSozinho() {
    auto dlg = korva::framework::makeForm<TF_PesquisaGlobal5>();
    // Nothing in the lambda closes the dialog. The single match, id 1, has to do that by itself,
    // or Open would not return.
    whenModalOpens([&](QWidget*) {
        dlg->Word_Search->setText("tessiv");
        pressiona(dlg->Word_Search, Qt::Key_Return);
    });
    QCOMPARE(dlg->Open(kApis, 1, 2, 1, pgWordSearch, "NOME").toInt(), 1);
}

void TstPesquisaDialogos::variasLinhasFicaNaPrimeira() {
    auto dlg = korva::framework::makeForm<TF_PesquisaGlobal5>();
    bool abertoDepoisDaBusca = false;
    int linha = -1;
    whenModalOpens([&](QWidget*) {
        dlg->Word_Search->setText("boi");
        pressiona(dlg->Word_Search, Qt::Key_Return);
        abertoDepoisDaBusca = dlg->isVisible();
        // Record numbers count from 1, so 1 means the first row found.
        linha = dlg->Query->recNo();
        // With two matches the dialog waits for a choice; one step down moves from Boi Gordo to
        // boiada, the value expected below.
        QTest::keyClick(dlg->DBGrid1, Qt::Key_Down);
        QTest::keyClick(dlg->DBGrid1, Qt::Key_Return);
    });
    const QVariant escolhido = dlg->Open(kApis, 2, 2, 3, pgWordSearch, "NOME");
    QVERIFY(abertoDepoisDaBusca);
    QCOMPARE(linha, 1);
    QCOMPARE(escolhido.toString(), QString("boiada"));
}

// The search button stays disabled with an empty word, but Enter still searches: every non-null name.
void TstPesquisaDialogos::palavraVaziaComEnter() {
    auto dlg = korva::framework::makeForm<TF_PesquisaGlobal5>();
    bool habilitado = true;
    int linhas = 0;
    whenModalOpens([&](QWidget*) {
        // Typing before clearing makes the text really change to empty. Clearing a field that is
        // already empty sends no change signal, so the button would not be updated by it.
        dlg->Word_Search->setText("zebu");
        dlg->Word_Search->clear();
        habilitado = dlg->B_Localiza->isEnabled();
        pressiona(dlg->Word_Search, Qt::Key_Return);
        linhas = dlg->Query->recordCount();
        dlg->B_Cancela->click();
    });
    // The caller's own condition must survive the dialog's: ids 1 and 2 remain, not all five
    // names. Two rows also keep the dialog from closing by itself as it does for a single match.
    dlg->Open(kApis + " where ID_INTEGRACAO_API < 3", 1, 2, 3, pgWordSearch, {});
    QVERIFY(!habilitado);
    QCOMPARE(linhas, 2);
    QVERIFY(dlg->Query->sql().contains("WHERE UPPER(\"NOME\") LIKE :PalavraPesquisa"));
}

// A column named ROWID is hidden in the grid and absent from the field list, yet still counts in
// the field numbers: 1 returns its value and 2 makes NOME the search field.
void TstPesquisaDialogos::rowidOcultoEContadoNoCampoPadrao() {
    auto dlg = korva::framework::makeForm<TF_PesquisaGlobal5>();
    QStringList itens;
    QString campo;
    bool colunaOculta = false;
    bool outraVisivel = false;
    whenModalOpens([&](QWidget*) {
        for (int i = 0; i < dlg->ComboBox1->count(); ++i)
            itens << dlg->ComboBox1->itemText(i);
        campo = dlg->ComboBox1->currentText();
        const int rowid = dlg->DBGrid1->columnIndex("ROWID");
        // The index is tested first, so a missing column fails the check instead of being asked
        // whether it is hidden.
        colunaOculta = rowid >= 0 && dlg->DBGrid1->isColumnHidden(rowid);
        outraVisivel = !dlg->DBGrid1->isColumnHidden(dlg->DBGrid1->columnIndex("NOME"));
        // Zebu is the single match, so the dialog closes itself and returns 5 from the hidden
        // column.
        dlg->Word_Search->setText("zeb");
        dlg->B_Localiza->click();
    });
    const QVariant escolhido =
        dlg->Open("select ID_INTEGRACAO_API \"ROWID\", NOME, URL from KORVA_MAT.INTEGRACAO_API", 1, 2, 1,
                  pgWordSearch, {});
    QCOMPARE(itens, (QStringList{"NOME", "URL"}));
    QCOMPARE(campo, QString("NOME"));
    QVERIFY(colunaOculta);
    QVERIFY(outraVisivel);
    QCOMPARE(escolhido.toInt(), 5);
}

void TstPesquisaDialogos::estiloSimples() {
    auto dlg = korva::framework::makeForm<TF_PesquisaGlobal5>();
    // Each flag starts with the opposite of the value expected, so the test also fails if the
    // lambda never runs.
    bool painel = true, botao = true, f3 = true, focoNaGrade = false;
    whenModalOpens([&](QWidget*) {
        painel = dlg->Panel1->isVisible();
        botao = dlg->B_Localiza->isVisible();
        f3 = dlg->Pesquisar1->isEnabled();
        // The focus lands when the window is activated, which a loaded machine may deliver late.
        focoNaGrade = QTest::qWaitFor([&] { return dlg->DBGrid1->hasFocus(); }, 5000);
        // In the pgSingle style there is no word to type; Enter in the grid returns the current
        // row, here the first.
        pressiona(dlg->DBGrid1, Qt::Key_Return);
    });
    const QVariant escolhido = dlg->Open(kApis, 2, 2, 3, pgSingle, "NOME");
    QVERIFY(!painel);
    QVERIFY(!botao);
    QVERIFY(!f3);
    QVERIFY(focoNaGrade);
    QCOMPARE(dlg->Tag, 0);
    QCOMPARE(escolhido.toString(), QString("Boi Gordo"));
}

// Without a selected operator the condition is malformed: the database refuses it, the error is
// reported, and the dialog stays open.
void TstPesquisaDialogos::semOperadorBancoRecusa() {
    auto dlg = korva::framework::makeForm<TF_PesquisaGlobal5>();
    bool aberto = false;
    whenModalOpens([&](QWidget*) {
        dlg->Word_Search->setText("boi");
        pressiona(dlg->Word_Search, Qt::Key_Return);
        aberto = dlg->isVisible();
        dlg->B_Cancela->click();
    });
    // Operator 0 leaves the operator combo without a selection, which is what breaks the
    // condition.
    QVERIFY(dlg->Open(kApis, 1, 2, 0, pgWordSearch, {}).isNull());
    QVERIFY(aberto);
    // Exactly one error: the refused search is reported once, and cancelling afterwards adds none.
    QCOMPARE(m_erros.size(), 1);
}

// In English the combos show translated operators; the search still means the operator chosen.
void TstPesquisaDialogos::traduzidoBuscaPeloOperadorEscolhido() {
    korva::app::LanguageDispatcher idioma;
    // Set before the dialog is created, so the form is built while language 3 is active.
    idioma.setActiveLanguage(3);
    auto dlg = korva::framework::makeForm<TF_PesquisaGlobal5>();
    QStringList textos;
    QStringList achados;
    whenModalOpens([&](QWidget*) {
        textos << dlg->windowTitle() << dlg->B_Localiza->text() << dlg->RadioMaiuscula->text()
               << dlg->ComboBox2->currentText();
        dlg->Word_Search->setText("boi");
        dlg->B_Localiza->click();
        achados = coluna(*dlg->Query, 0);
        dlg->B_Cancela->click();
    });
    dlg->Open(kApis, 1, 2, 1, pgWordSearch, "ID_INTEGRACAO_API");
    // Restored before the comparisons, because a failing QCOMPARE leaves the function at once and
    // later tests would run in English. The last check also shows that a dialog already created
    // follows the change.
    idioma.setActiveLanguage(1);
    QCOMPARE(textos, (QStringList{"Search ", "&Find", "&Upper case", "Starting"}));
    QCOMPARE(achados, (QStringList{"2", "4"}));
    QCOMPARE(dlg->B_Localiza->text(), QString("&Localizar"));
}

void TstPesquisaDialogos::pesquisaGlobalPadraoEResultados() {
    auto dlg = korva::framework::makeForm<TF_PesquisaGlobal>();
    // The caller supplies the whole condition here; the dialog fills in just the WordSearch
    // parameter.
    dlg->Query->setSql(kApis + "\nwhere upper(NOME) like :WordSearch");
    dlg->ResultField = 2;
    dlg->WordSearch = true;
    int inicial = 0;
    QStringList iniciados;
    whenModalOpens([&](QWidget*) {
        // Before a word is typed the list already holds all five names.
        inicial = dlg->Query->recordCount();
        // This button selects "starts with": " boi " is trimmed, raised to upper case and given a
        // trailing percent sign, hence the BOI% checked below.
        dlg->RadioButton2->setChecked(true);
        dlg->Word_Search->setText(" boi ");
        pressiona(dlg->Word_Search, Qt::Key_Return);
        iniciados = coluna(*dlg->Query, 1);
        QTest::keyClick(dlg->DBGrid1, Qt::Key_Return);
    });
    const QVariant escolhido = dlg->Open();
    QCOMPARE(inicial, 5);
    QCOMPARE(iniciados, (QStringList{"Boi Gordo", "boiada"}));
    QCOMPARE(dlg->Query->paramByName("WordSearch").value().toString(), QString("BOI%"));
    QCOMPARE(escolhido.toString(), QString("Boi Gordo"));
    // Results stay readable after the dialog has closed, by field number counted from 1 and
    // independent of ResultField.
    QCOMPARE(dlg->GetResults(1).toInt(), 2);
    QCOMPARE(dlg->GetResults(2).toString(), QString("Boi Gordo"));
}

void TstPesquisaDialogos::pesquisaGlobalAlternaOrdem() {
    auto dlg = korva::framework::makeForm<TF_PesquisaGlobal>();
    // The extra condition removes id 1, leaving four names, and must still apply after the text
    // has been rewritten for sorting.
    dlg->Query->setSql(kApis + "\nwhere ID_INTEGRACAO_API > 1 and upper(NOME) like :WordSearch");
    dlg->WordSearch = true;
    QList<QStringList> ordens;
    QString texto;
    whenModalOpens([&](QWidget*) {
        // Three clicks are needed to see the whole cycle: ascending, descending, then ascending
        // again.
        for (int i = 0; i < 3; ++i) {
            dlg->DBGrid1TitleClick("NOME");
            ordens << coluna(*dlg->Query, 1);
        }
        texto = dlg->Query->sqlText();
        dlg->B_Cancela->click();
    });
    dlg->Open();
    const QStringList asc = {"Boi Gordo", "O'Brien 50% Ltda", "Zebu", "boiada"};
    QStringList desc = asc;
    std::reverse(desc.begin(), desc.end());
    QCOMPARE(ordens, (QList<QStringList>{asc, desc, asc}));
    // The text ends with a single sort clause and its direction mark, so repeated clicks replace
    // the clause and do not append another.
    QVERIFY(texto.endsWith(" order by \"NOME\" ASC /* ORDER ASC */"));
    QCOMPARE(texto.count("where"), 1);
}

// A caller text whose first "where" is not its condition makes the rewritten text invalid: the box
// tells so and the previous text is reopened.
void TstPesquisaDialogos::pesquisaGlobalRecuperaFiltro() {
    auto dlg = korva::framework::makeForm<TF_PesquisaGlobal>();
    // The alias NOMEWHERE contains the word "where" although the select has no condition; sorting
    // by that column is what triggers the bad rewrite.
    const QString original = "select NOME NOMEWHERE from KORVA_MAT.INTEGRACAO_API";
    dlg->Query->setSql(original);
    int linhas = 0;
    QString texto;
    // Must exist before the title click, since the message box is modal and would otherwise wait
    // for an answer.
    MessageBoxAnswerer respostas(QMessageBox::Ok);
    whenModalOpens([&](QWidget*) {
        dlg->DBGrid1TitleClick("NOMEWHERE");
        linhas = dlg->Query->recordCount();
        texto = dlg->Query->sqlText();
        dlg->B_Cancela->click();
    });
    dlg->Open();
    QCOMPARE(respostas.count(), 1);
    QCOMPARE(respostas.box(0).text, QString("Erro no filtro!"));
    QCOMPARE(respostas.box(0).icon, QMessageBox::Critical);
    // After the failure the dialog is back on the caller's exact text with its five rows, so it
    // remains usable.
    QCOMPARE(texto, original);
    QCOMPARE(linhas, 5);
    // The error was dealt with by the box and must not be reported to the exception handler as
    // well.
    QCOMPARE(m_erros, QStringList{});
}

void TstPesquisaDialogos::pesquisaGlobalConsultaInvalidaAbreVazio() {
    auto dlg = korva::framework::makeForm<TF_PesquisaGlobal>();
    dlg->Query->setSql("select X from TABELA_QUE_NAO_EXISTE");
    bool aberto = false;
    whenModalOpens([&](QWidget*) {
        aberto = dlg->isVisible();
        dlg->B_OK->click();
    });
    // Unlike TF_PesquisaGlobal2, this dialog opens even though its statement is refused. The error
    // is reported once, and OK without rows returns null.
    QVERIFY(dlg->Open().isNull());
    QVERIFY(aberto);
    QCOMPARE(m_erros.size(), 1);
}

void TstPesquisaDialogos::enterDoTeclado_data() {
    QTest::addColumn<QString>("janela");
    QTest::addColumn<QString>("controle");
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modificadores");
    QTest::addColumn<QString>("acao");
    // Qt reports the keypad's Enter as a key of its own with a keypad modifier, so a shortcut
    // bound to Return alone would miss it.
    const std::tuple<const char*, int, int> teclas[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier},
        {"Enter do teclado numérico", Qt::Key_Enter, Qt::KeypadModifier},
    };
    // Two keys, three dialogs and two controls give twelve rows.
    for (const auto& [nome, tecla, modificadores] : teclas)
        for (const char* janela : {"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5"}) {
            // Pesquisar2 (F_PesquisaGlobal) or Localizar1 from the word field; OK1 from the grid.
            QTest::addRow("%s, %s na palavra", janela, nome)
                << janela << "Word_Search" << tecla << modificadores << "busca";
            // "boi" is in the word field here too, but no search has run, so Enter in the grid
            // returns the current row of the full list.
            QTest::addRow("%s, %s na grade", janela, nome)
                << janela << "DBGrid1" << tecla << modificadores << "OK1";
        }
}

// The keypad's Enter acts wherever Enter acts.
void TstPesquisaDialogos::enterDoTeclado() {
    QFETCH(QString, janela);
    QFETCH(QString, controle);
    QFETCH(int, tecla);
    QFETCH(int, modificadores);
    QString feito;
    // Open takes different arguments in each dialog, so every branch wraps its own call in a
    // lambda and acaoDaTecla handles the rest alike.
    if (janela == QLatin1String("F_PesquisaGlobal")) {
        auto dlg = korva::framework::makeForm<TF_PesquisaGlobal>();
        dlg->Query->setSql(kApis + "\nwhere upper(NOME) like :WordSearch");
        dlg->ResultField = 1;
        dlg->WordSearch = true;
        feito = acaoDaTecla(
            *dlg, [&] { return dlg->Open(); }, controle, tecla, modificadores);
    } else if (janela == QLatin1String("F_PesquisaGlobal2")) {
        auto dlg = korva::framework::makeForm<TF_PesquisaGlobal2>();
        feito = acaoDaTecla(
            *dlg, [&] { return dlg->Open(kApis, 1, 2, 1, pgWordSearch); }, controle, tecla, modificadores);
    } else {
        auto dlg = korva::framework::makeForm<TF_PesquisaGlobal5>();
        feito = acaoDaTecla(
            *dlg, [&] { return dlg->Open(kApis, 1, 2, 1, pgWordSearch, {}); }, controle, tecla,
            modificadores);
    }
    // Compares with the "acao" column of the current row.
    QTEST(feito, "acao");
    QVERIFY(m_erros.isEmpty());
}

// Widgets need a full QApplication, which this macro creates before the tests run.
QTEST_MAIN(TstPesquisaDialogos)
#include "tst_pesquisa_dialogos.moc"
