// The record detail window: the four entry operations, the save and delete transactions, the
// unsaved-changes question, the exit handler of the field being edited and the read-only mode.
#include "FrameworkFixture.h"
#include "TestWindows.h"

#include "platform/app/Application.h"
#include "platform/app/Error.h"
#include "platform/app/LanguageDispatcher.h"
#include "tests/support/MessageBoxAnswerer.h"

#include <QtTest>

using korva::db::DataSetState;
using korva::framework::makeForm;
using korva::test::MessageBoxAnswerer;
using korva::test::whenModalOpens;

// The database lives for the whole run, while the query, its data source and the window are built
// again for each test. Most tests act inside the window's modal run, through executa, and check
// the database after it.
class TstFrameworkDetalhe : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void gravaDentroDaTransacao();
    void erroNaGravacaoDesfazTudo();
    void excluiDentroDaTransacao();
    void exclusaoRespondidaNaoNadaMuda();
    void erroNaExclusaoDesfaz();
    void fecharSemAlteracaoNaoPergunta();
    void fecharComAlteracao_data();
    void fecharComAlteracao();
    void gravarRodaASaidaUmaVez();
    void novoGravaEPreparaOutro();
    void novoNaoInsereQuandoAGravacaoFalha();
    void somenteLeituraERestauracao();
    void consultaRestauraOsEstados();

private:
    /// Opens the detail window's operation and runs `durante` inside its modal run.
    void executa(const std::function<void()>& operacao, const std::function<void()>& durante);
    QString nomeNoBanco(int id) {
        return m_db->value("SELECT NOME FROM KORVA.ITEM WHERE ID = ?", {id}).toString();
    }
    void digita(QLineEdit* edit, const QString& texto);

    korva::app::LanguageDispatcher m_idioma; // Portuguese, with Qt's standard buttons in Portuguese
    std::unique_ptr<FrameworkFixture> m_db;
    std::unique_ptr<korva::db::Query> m_lista;
    std::unique_ptr<korva::db::UpdateSql> m_update;
    std::unique_ptr<korva::db::DataSource> m_fonte;
    korva::framework::FormPtr<TF_ItemDetalhe> m_detalhe;
    // Messages of exceptions that reached the application's handler; emptied before each test, so
    // a count belongs to one test only.
    QStringList m_erros;
};

void TstFrameworkDetalhe::initTestCase() {
    m_db = std::make_unique<FrameworkFixture>();
    // An exception thrown during a button click ends up here as text, which lets a test check a
    // refused save while the window stays open.
    korva::app::Application::instance().setExceptionHandler(
        [this](const std::exception& e) { m_erros << QString::fromUtf8(e.what()); });
}

void TstFrameworkDetalhe::init() {
    // The tests share one database, so the rows and rights left by the previous test are replaced
    // first.
    m_db->fillItems(3);
    m_db->setRights(false, false, false);
    m_erros.clear();
    m_lista = std::make_unique<korva::db::Query>(QStringLiteral("Data_Base"));
    m_lista->setSql(FrameworkFixture::listSql());
    m_update = std::make_unique<korva::db::UpdateSql>();
    defineAtualizacaoItens(*m_update);
    // Edits stay in the query until the window applies them, which is what lets a save be one
    // transaction. The update object supplies the statements for it.
    m_lista->setCachedUpdates(true);
    m_lista->setUpdateObject(m_update.get());
    m_lista->open();
    m_fonte = std::make_unique<korva::db::DataSource>(m_lista.get());
    m_detalhe = makeForm<TF_ItemDetalhe>();
    // The controls are bound only once the query is open and the source refers to it.
    m_detalhe->liga(m_fonte.get());
}

void TstFrameworkDetalhe::cleanup() {
    // Taken down against the order of creation: the window uses the source, and the source uses
    // the query. The update object stays until the next init, so it outlives the query that points
    // to it.
    m_detalhe.reset();
    m_fonte.reset();
    m_lista.reset();
    // Whatever the test did, a save or delete must not leave its transaction open for the next
    // one.
    QVERIFY(!m_db->database().inTransaction());
}

void TstFrameworkDetalhe::executa(const std::function<void()>& operacao,
                                  const std::function<void()>& durante) {
    bool rodou = false;
    // Registered before the operation starts, because the operation does not return until its
    // modal window closes.
    whenModalOpens([&](QWidget*) {
        QVERIFY(QTest::qWaitForWindowActive(m_detalhe.get()));
        // A failed check inside this call returns only from the inner function, so control still
        // comes back here and the window can be closed.
        durante();
        rodou = true;
        if (m_detalhe->isVisible()) // a check that failed leaves the window open
            m_detalhe->done(QDialog::Rejected);
    });
    operacao();
    // Without this, an operation that never opened its window would pass with none of its checks
    // run.
    QVERIFY(rodou);
}

void TstFrameworkDetalhe::digita(QLineEdit* edit, const QString& texto) {
    // Focus and selection come first so that the typed keys replace the old text. Real key events
    // are used, so the control notices the change as it would from a user.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, texto);
}

void TstFrameworkDetalhe::gravaDentroDaTransacao() {
    bool emTransacao = false;
    // The hook receives false for a save and true for a delete.
    m_detalhe->OnCommit = [&](bool excluindo) {
        QVERIFY(!excluindo);
        emTransacao = m_db->database().inTransaction();
    };
    executa([&] { m_detalhe->AlteraRegistro(m_lista.get()); },
            [&] {
                // The operation has already put the list in edit mode when the window appears. The
                // list stands on its first row, ID 1.
                QCOMPARE(m_lista->state(), DataSetState::Edit);
                QCOMPARE(QApplication::focusWidget(), m_detalhe->DBE_Nome);
                digita(m_detalhe->DBE_Nome, QStringLiteral("Primeiro"));
                m_detalhe->B_Grava->click();
                QVERIFY(!m_detalhe->isVisible());
            });
    // Stays false if the hook was never called, so this checks both the call and its place inside
    // the transaction.
    QVERIFY(emTransacao);
    QCOMPARE(nomeNoBanco(1), QStringLiteral("Primeiro"));
    QCOMPARE(m_lista->state(), DataSetState::Browse);
    QVERIFY(!m_lista->updatesPending());
}

void TstFrameworkDetalhe::erroNaGravacaoDesfazTudo() {
    // The hook writes in the same transaction and then fails: both writes go.
    m_detalhe->OnCommit = [this](bool) {
        m_db->exec(QStringLiteral("UPDATE KORVA.ITEM SET NOME = 'pelo gancho' WHERE ID = 2"));
        throw korva::Error(QStringLiteral("recusado"));
    };
    executa([&] { m_detalhe->AlteraRegistro(m_lista.get()); },
            [&] {
                digita(m_detalhe->DBE_Nome, QStringLiteral("Novo nome"));
                m_detalhe->B_Grava->click();
                QCOMPARE(m_erros, QStringList{"recusado"});
                // A refused save keeps the window, the edit state and the typed name, so the user
                // can correct the cause and try again.
                QVERIFY(m_detalhe->isVisible());
                QCOMPARE(m_lista->state(), DataSetState::Edit);
                QCOMPARE(m_lista->fieldByName(QStringLiteral("NOME")).asString(),
                         QStringLiteral("Novo nome"));
                // With a hook that accepts, the second click must save the same edit, which shows
                // that the rollback did not lose it.
                m_detalhe->OnCommit = [](bool) {};
                m_detalhe->B_Grava->click();
            });
    QCOMPARE(nomeNoBanco(1), QStringLiteral("Novo nome"));
    // The hook's own write to row 2 was undone with the first attempt, and the second hook writes
    // nothing.
    QCOMPARE(nomeNoBanco(2), QStringLiteral("Item 2"));
}

void TstFrameworkDetalhe::excluiDentroDaTransacao() {
    // Moves to ID 2, so the test also shows that the current row is deleted and not simply the
    // first.
    m_lista->next();
    bool excluindo = false;
    // True only if the hook ran for a delete and a transaction was open at that moment.
    m_detalhe->OnCommit = [&](bool e) { excluindo = e && m_db->database().inTransaction(); };
    // The answer is passed in, so no question has to be answered. The call is made directly,
    // without executa, since a delete does not run the detail window.
    m_detalhe->ExcluiRegistro(m_lista.get(), false, korva::ui::Answer::Yes);
    QVERIFY(excluindo);
    QCOMPARE(m_db->value("SELECT COUNT(*) FROM KORVA.ITEM").toInt(), 2);
    // The fixture gives null when the select finds no row.
    QVERIFY(m_db->value("SELECT NOME FROM KORVA.ITEM WHERE ID = 2").isNull());
    QCOMPARE(m_lista->recordCount(), 2);
    QVERIFY(!m_lista->updatesPending());
}

void TstFrameworkDetalhe::exclusaoRespondidaNaoNadaMuda() {
    // Must exist before the call, which waits on the question box until someone answers it.
    MessageBoxAnswerer respostas(QMessageBox::No);
    m_detalhe->ExcluiRegistro(m_lista.get(), true);
    QCOMPARE(respostas.count(), 1);
    QCOMPARE(respostas.box(0).text, QStringLiteral("Deseja excluir registro?"));
    QCOMPARE(respostas.box(0).title, QStringLiteral("Confirmação"));
    QCOMPARE(respostas.box(0).buttons, (QStringList{"&Sim", "&Não"}));
    QCOMPARE(m_lista->recordCount(), 3);
    // The second way to refuse: the answer No is handed over in the call, and the row must stay
    // just the same.
    m_detalhe->ExcluiRegistro(m_lista.get(), false, korva::ui::Answer::No);
    QCOMPARE(m_db->value("SELECT COUNT(*) FROM KORVA.ITEM").toInt(), 3);
}

void TstFrameworkDetalhe::erroNaExclusaoDesfaz() {
    m_detalhe->OnCommit = [](bool) { throw korva::Error(QStringLiteral("não pode")); };
    // Called directly and not from a button, the delete passes the error on to its caller, whereas
    // a failed save reaches the application's handler.
    QVERIFY_THROWS_EXCEPTION(korva::Error,
                             m_detalhe->ExcluiRegistro(m_lista.get(), false, korva::ui::Answer::Yes));
    QCOMPARE(m_db->value("SELECT COUNT(*) FROM KORVA.ITEM").toInt(), 3);
    // The row must return to the list as well as to the table, with no deletion left waiting to be
    // applied.
    QCOMPARE(m_lista->recordCount(), 3);
    QVERIFY(!m_lista->updatesPending());
}

void TstFrameworkDetalhe::fecharSemAlteracaoNaoPergunta() {
    MessageBoxAnswerer respostas(QMessageBox::Cancel, 500);
    executa([&] { m_detalhe->AlteraRegistro(m_lista.get()); },
            [&] {
                m_detalhe->B_Sair->click();
                QVERIFY(!m_detalhe->isVisible());
            });
    // Leaves time for a late question to appear before the count is taken.
    QTest::qWait(600);
    QCOMPARE(respostas.count(), 0);
    QCOMPARE(m_lista->state(), DataSetState::Browse);
}

// Each row gives the button pressed, whether the window closes, and the name expected afterwards.
// Cancel expects "Item 1" because the test then abandons the edit itself.
void TstFrameworkDetalhe::fecharComAlteracao_data() {
    QTest::addColumn<int>("resposta");
    QTest::addColumn<bool>("fechou");
    QTest::addColumn<QString>("gravado");
    QTest::newRow("Sim grava") << int(QMessageBox::Yes) << true << "Alterado";
    QTest::newRow("Não descarta") << int(QMessageBox::No) << true << "Item 1";
    QTest::newRow("Cancela fica") << int(QMessageBox::Cancel) << false << "Item 1";
}

void TstFrameworkDetalhe::fecharComAlteracao() {
    QFETCH(int, resposta);
    QFETCH(bool, fechou);
    QFETCH(QString, gravado);
    executa([&] { m_detalhe->AlteraRegistro(m_lista.get()); },
            [&] {
                digita(m_detalhe->DBE_Nome, QStringLiteral("Alterado"));
                MessageBoxAnswerer respostas{QMessageBox::StandardButton(resposta)};
                // Escape has to lead to the question about unsaved changes, not straight to
                // closing.
                QTest::keyClick(m_detalhe->DBE_Nome, Qt::Key_Escape);
                // Repeats the check while events are processed, as the box is answered from the
                // event loop.
                QTRY_COMPARE(respostas.count(), 1);
                QCOMPARE(respostas.box(0).text, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
                QCOMPARE(respostas.box(0).title, QStringLiteral("Confirmação"));
                QCOMPARE(respostas.box(0).buttons, (QStringList{"&Sim", "&Não", "Cancelar"}));
                QCOMPARE(m_detalhe->isVisible(), !fechou);
                if (fechou)
                    return;
                QCOMPARE(m_lista->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Alterado"));
                // After Cancel the edit is still alive, so it is given up here to let the
                // operation end without saving.
                m_detalhe->Cancela();
            });
    QCOMPARE(nomeNoBanco(1), gravado);
    QCOMPARE(m_lista->state(), DataSetState::Browse);
    // The list must agree with the table: a discarded edit may not remain visible in its row.
    QCOMPARE(m_lista->fieldByName(QStringLiteral("NOME")).asString(), gravado);
}

void TstFrameworkDetalhe::gravarRodaASaidaUmaVez() {
    executa([&] { m_detalhe->AlteraRegistro(m_lista.get()); },
            [&] {
                digita(m_detalhe->DBE_Valor, QStringLiteral("77"));
                // Calling click does not move the focus, so the value field is still being edited
                // when the save starts. The save has to run the exit handler itself, and closing
                // the window must not run it a second time.
                m_detalhe->B_Grava->click();
            });
    QCOMPARE(m_detalhe->saidasValor, 1);
    QCOMPARE(m_db->value("SELECT VALOR FROM KORVA.ITEM WHERE ID = 1").toInt(), 77);
}

void TstFrameworkDetalhe::novoGravaEPreparaOutro() {
    executa([&] { m_detalhe->NovoRegistro(m_lista.get()); },
            [&] {
                QCOMPARE(m_lista->state(), DataSetState::Insert);
                QCOMPARE(m_detalhe->exibicoes, 1);
                // The window has no control for the ID, so the test sets the key on the query's
                // field.
                m_lista->fieldByName(QStringLiteral("ID")).setAsInteger(10);
                digita(m_detalhe->DBE_Nome, QStringLiteral("Dez"));
                m_detalhe->B_Novo->click();
                // Saving with New runs FormShow again for the next record, so the count goes from
                // 1 at opening to 2.
                QCOMPARE(m_detalhe->exibicoes, 2);
                QCOMPARE(m_lista->state(), DataSetState::Insert);
                // An empty key shows that this is a fresh record and not the one just saved.
                QVERIFY(m_lista->fieldByName(QStringLiteral("ID")).isNull());
            });
    QCOMPARE(nomeNoBanco(10), QStringLiteral("Dez"));
    // The second new record was left unsaved: the operation cancelled it.
    QCOMPARE(m_lista->state(), DataSetState::Browse);
    // Three items from init plus ID 10; the unsaved second record adds nothing.
    QCOMPARE(m_db->value("SELECT COUNT(*) FROM KORVA.ITEM").toInt(), 4);
}

void TstFrameworkDetalhe::novoNaoInsereQuandoAGravacaoFalha() {
    executa([&] { m_detalhe->NovoRegistro(m_lista.get()); },
            [&] {
                m_lista->fieldByName(QStringLiteral("ID")).setAsInteger(2); // a key that exists
                digita(m_detalhe->DBE_Nome, QStringLiteral("Repetido"));
                m_detalhe->B_Novo->click();
                QCOMPARE(m_erros.size(), 1);
                // Still 1: the duplicate key stopped the save, so no further record was prepared
                // and the typed one remains on screen.
                QCOMPARE(m_detalhe->exibicoes, 1);
                QCOMPARE(m_lista->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Repetido"));
                m_detalhe->Cancela();
            });
    QCOMPARE(m_db->value("SELECT COUNT(*) FROM KORVA.ITEM").toInt(), 3);
    QCOMPARE(nomeNoBanco(2), QStringLiteral("Item 2"));
}

void TstFrameworkDetalhe::somenteLeituraERestauracao() {
    m_detalhe->DBGrid1->setReadOnly(false);
    m_detalhe->Grava1->setEnabled(false); // a state of its own, to be given back as it was
    // The user may insert and delete but not update, so altering a record has to turn the window
    // read-only.
    m_db->setRights(false, true, false);
    executa([&] { m_detalhe->AlteraRegistro(m_lista.get()); },
            [&] {
                // Polled, because the window can be active slightly before the restrictions have
                // been applied.
                QTRY_VERIFY(!m_detalhe->B_Grava->isEnabled());
                QVERIFY(!m_detalhe->B_Novo->isEnabled());
                QVERIFY(m_detalhe->B_Sair->isEnabled());
                QVERIFY(!m_detalhe->Novo1->isEnabled() && !m_detalhe->Adiciona1->isEnabled());
                QVERIFY(m_detalhe->Sair1->isEnabled());
                QVERIFY(m_detalhe->DBGrid1->isReadOnly());
                // The field still accepts typing; the protection lies in the disabled save actions
                // and in leaving without a save.
                QVERIFY(m_detalhe->DBE_Nome->isEnabled());
                QVERIFY(!m_detalhe->OnShow);
                // Nothing is asked on leaving: the user may not change the record.
                digita(m_detalhe->DBE_Nome, QStringLiteral("Nao grava"));
                QTest::keyClick(m_detalhe->DBE_Nome, Qt::Key_Escape);
                QVERIFY(!m_detalhe->isVisible());
            });
    QCOMPARE(nomeNoBanco(1), QStringLiteral("Item 1"));
    QCOMPARE(m_lista->state(), DataSetState::Browse);

    m_db->setRights(false, false, false);
    // The same window is used again with full rights, so anything the read-only run changed and
    // did not give back would show here.
    executa([&] { m_detalhe->NovoRegistro(m_lista.get()); },
            [&] {
                QVERIFY(m_detalhe->B_Grava->isEnabled());
                QVERIFY(m_detalhe->B_Novo->isEnabled() && m_detalhe->Novo1->isEnabled());
                // Disabled by the test before the first run, so it must still be disabled:
                // restoring means the earlier state, not simply enabling everything.
                QVERIFY(!m_detalhe->Grava1->isEnabled());
                QVERIFY(!m_detalhe->DBGrid1->isReadOnly());
                QVERIFY(bool(m_detalhe->OnShow));
                // No control state may still be held once the window is editable again.
                QCOMPARE(m_detalhe->SavedObjectsCount(), 0);
            });
}

void TstFrameworkDetalhe::consultaRestauraOsEstados() {
    // A mixed starting state, so that a restore which enabled or disabled everything alike would
    // be caught below.
    m_detalhe->B_Novo->setEnabled(false);
    m_detalhe->Grava1->setEnabled(true);
    m_detalhe->Novo1->setEnabled(false);
    executa([&] { m_detalhe->ConsultaRegistro(m_lista.get()); },
            [&] {
                QVERIFY(!m_detalhe->B_Grava->isEnabled() && !m_detalhe->Grava1->isEnabled());
                // Consulting leaves the list in browse mode, unlike the alter and new operations.
                QCOMPARE(m_lista->state(), DataSetState::Browse);
            });
    // Checked after the operation has returned, since the states are given back when the
    // consultation ends. This button was never changed by the test and returns to enabled.
    QVERIFY(m_detalhe->B_Grava->isEnabled());
    QVERIFY(!m_detalhe->B_Novo->isEnabled());
    QVERIFY(m_detalhe->Grava1->isEnabled());
    QVERIFY(!m_detalhe->Novo1->isEnabled());
}

QTEST_MAIN(TstFrameworkDetalhe)
#include "tst_framework_detalhe.moc"
