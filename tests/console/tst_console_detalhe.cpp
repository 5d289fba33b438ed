// The resource editor opened from the console on a copy of the demo database: what each user may
// change, the API search on F3 and a typed API code.
#include "ConsoleFixture.h"

#include "console/U_ConsoleIntegracao.h"
#include "console/U_ConsoleIntegracaoDetalhe.h"
#include "framework/C_PesquisaGlobal2.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DataControls.h"
#include "tests/support/MessageBoxAnswerer.h"

#include <QComboBox>
#include <QtTest>

using korva::test::MessageBoxAnswerer;

namespace {

// The editor works on the console's own MainTable, so this reads what the editor has written
// before anything is saved. The reference belongs to the row that is current in the table, so
// select the row first.
korva::db::Field& campo(TF_ConsoleIntegracao& console, const QString& nome) {
    return console.MainTable->fieldByName(nome);
}

// Opens the editor for a new resource (id 0) or for resource `id`.
std::function<void()> abreEditor(TF_ConsoleIntegracao& console, int id) {
    // The console is captured by reference and must outlive the returned function. A failed
    // QVERIFY leaves only this lambda, so B_Altera is not clicked on a wrong row.
    return [&console, id] {
        if (id == 0) {
            console.B_Novo->click();
        } else {
            QVERIFY(seleciona(console, id));
            console.B_Altera->click();
        }
    };
}

// Selecting everything first makes the typed characters replace the old text. updateRecord() then
// writes the text into the field without waiting for the focus to move. An empty text sends no key
// and leaves the old value, so callers must not use it to clear a field.
void digita(korva::ui::DBEdit* edit, const QString& texto) {
    edit->selectAll();
    QTest::keyClicks(edit, texto);
    edit->updateRecord();
}

// Runs `acao` inside the search dialog once it shows over the editor.
void quandoPesquisaAbrir(std::function<void(TF_PesquisaGlobal2&)> acao) {
    // Must be armed before the action that opens the search, because that action may not return
    // until the dialog is closed; the timer still fires inside the dialog's event loop. Its parent
    // is the application, so it outlives this function.
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, acao = std::move(acao)] {
        if (!F_PesquisaGlobal2->isVisible())
            return;
        // Stopped before the action runs, since the action may process events and a second tick
        // would run it again. Deletion is deferred because the timer's own slot, which holds the
        // action, is still executing.
        timer->stop();
        timer->deleteLater();
        acao(*F_PesquisaGlobal2);
    });
    timer->start();
}

// The controls that only an administrator of the resource's API may use. Frequency, initial load
// and sub-item log are left out on purpose: controlesPorUsuario expects them enabled for each
// user.
QList<QWidget*> restritos(TF_ConsoleIntegracaoDetalhe& e) {
    return {e.DBE_API,      e.DBE_Recurso, e.DBC_Consumo, e.DBC_Metodo, e.DBE_StoredProcedure,
            e.DBE_Ponteiro, e.cb_resolve,  e.b_api};
}

} // namespace

class TestConsoleDetalhe : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { encerraBiblioteca(); }
    void controlesPorUsuario_data();
    void controlesPorUsuario();
    void pesquisaDeApiNoF3();
    void semAdministracaoPesquisaNaoAbre();
    void codigoDigitado_data();
    void codigoDigitado();
    void cargaInicialDesmarcada();
};

// "tudo" is the expected state of the restricted controls and "novo" that of the two ways to add a
// record. Resource 4 belongs to API 2 and resource 10 to API 3. ADMIN administers 1 and 2 but not
// 3, while FISCAL administers 3 but not 2, so the same user gives both results.
void TestConsoleDetalhe::controlesPorUsuario_data() {
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("tudo");
    QTest::addColumn<bool>("novo");
    QTest::newRow("novo recurso") << "ADMIN" << 0 << true << true;
    QTest::newRow("administrador da API") << "ADMIN" << 4 << true << false;
    QTest::newRow("administrador de outra API") << "FISCAL" << 4 << false << false;
    QTest::newRow("administrador da outra API") << "FISCAL" << 10 << true << false;
    QTest::newRow("não administra nenhuma") << "OPERADOR" << 4 << false << false;
    QTest::newRow("administra outras, opera esta") << "ADMIN" << 10 << false << false;
}

void TestConsoleDetalhe::controlesPorUsuario() {
    QFETCH(QString, usuario);
    QFETCH(int, id);
    QFETCH(bool, tudo);
    QFETCH(bool, novo);
    ConsoleFixture f(usuario);
    auto console = abreConsole();
    // A new record holds its defaults: closing asks, and No drops it.
    MessageBoxAnswerer respostas(QMessageBox::No, id == 0 ? 10000 : 0);
    // The checks run inside the callback, where a failed comparison returns only from the callback
    // itself. The result is therefore kept and tested afterwards.
    const bool abriu = noEditor(abreEditor(*console, id), [&](TF_ConsoleIntegracaoDetalhe& editor) {
        QCOMPARE(editor.windowTitle(), QStringLiteral("Console de Integração"));
        for (QWidget* controle : restritos(editor))
            QVERIFY2(controle->isEnabled() == tudo, qPrintable(controle->objectName()));
        for (QWidget* controle :
             {static_cast<QWidget*>(editor.DBE_Frequencia), static_cast<QWidget*>(editor.cbCargaInicial),
              static_cast<QWidget*>(editor.cxGravarLogSubItem)})
            QVERIFY2(controle->isEnabled(), qPrintable(controle->objectName()));
        // Adding a record is open only while the editor holds a new one, even for an
        // administrator: resource 4 under ADMIN expects full editing but no new record.
        QCOMPARE(editor.B_Novo->isEnabled(), novo);
        QCOMPARE(editor.Novo1->isEnabled(), novo);
        QVERIFY(editor.B_Grava->isEnabled());
        editor.B_Sair->click();
    });
    QVERIFY(abriu);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
}

void TestConsoleDetalhe::pesquisaDeApiNoF3() {
    ConsoleFixture f;
    auto console = abreConsole();
    MessageBoxAnswerer respostas(QMessageBox::No);
    // The lists are filled inside the search and compared after the key press returns, so they
    // must be declared outside the inner callback.
    const bool abriu = noEditor(abreEditor(*console, 0), [&](TF_ConsoleIntegracaoDetalhe& editor) {
        QStringList colunas;
        QList<QVariantList> linhas;
        quandoPesquisaAbrir([&](TF_PesquisaGlobal2& pesquisa) {
            for (int i = 0; i < pesquisa.Query->fieldCount(); ++i)
                colunas << pesquisa.Query->field(i).fieldName();
            for (int row = 0; row < pesquisa.Query->rowCount(); ++row)
                linhas << QVariantList{pesquisa.Query->value(row, 0).toInt(), pesquisa.Query->value(row, 1)};
            QCOMPARE(pesquisa.ComboBox1->currentText(), QStringLiteral("API"));
            QCOMPARE(pesquisa.ComboBox2->currentText(), QStringLiteral("Iniciado"));
            // locate() makes KORVA-ERP the current row, and OK takes the current row. That is why
            // code 2 is expected below and not 1, the first row.
            QVERIFY(pesquisa.Query->locate(QStringLiteral("API"), QStringLiteral("KORVA-ERP")));
            pesquisa.B_OK->click();
        });
        QTest::keyClick(editor.DBE_API, Qt::Key_F3);
        QCOMPARE(colunas, (QStringList{"Código", "API"}));
        // Only the APIs the user administers.
        QCOMPARE(linhas, (QList<QVariantList>{{1, "TESSIVARAPI"}, {2, "KORVA-ERP"}}));
        QCOMPARE(campo(*console, "ID_INTEGRACAO_API").asInteger(), 2);
        QCOMPARE(campo(*console, "NOME_API").asString(), QStringLiteral("KORVA-ERP"));
        QCOMPARE(editor.DBE_API->text(), QStringLiteral("2"));
        QCOMPARE(editor.DBT_API->text(), QStringLiteral("KORVA-ERP"));

        // Cancelling leaves the code as it was.
        quandoPesquisaAbrir([](TF_PesquisaGlobal2& pesquisa) { pesquisa.B_Cancela->click(); });
        // The button leads to the same search as F3, so the same helper can drive it. The code is
        // already 2 here, which makes an unwanted change visible.
        editor.b_api->click();
        QCOMPARE(campo(*console, "ID_INTEGRACAO_API").asInteger(), 2);
        QCOMPARE(campo(*console, "NOME_API").asString(), QStringLiteral("KORVA-ERP"));
        editor.B_Sair->click();
    });
    QVERIFY(abriu);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
}

// The handlers are called directly because both controls are disabled for this user and would
// swallow a real key or click. This shows that the handlers refuse by themselves.
void TestConsoleDetalhe::semAdministracaoPesquisaNaoAbre() {
    ConsoleFixture f(QStringLiteral("OPERADOR"));
    auto console = abreConsole();
    bool abriuPesquisa = false;
    const bool abriu = noEditor(abreEditor(*console, 4), [&](TF_ConsoleIntegracaoDetalhe& editor) {
        quandoPesquisaAbrir([&](TF_PesquisaGlobal2& pesquisa) {
            abriuPesquisa = true;
            pesquisa.B_Cancela->click();
        });
        editor.DBE_APIKeyDown(Qt::Key_F3);
        editor.b_apiClick();
        // The helper polls every 10 ms, so this wait gives it several chances to notice a dialog
        // before the flag is checked.
        QTest::qWait(50);
        editor.B_Sair->click();
    });
    QVERIFY(abriu);
    QVERIFY(!abriuPesquisa);
    QCOMPARE(campo(*console, "ID_INTEGRACAO_API").asInteger(), 2);
}

// A null "esperado" means that the code is cleared together with the name. An empty "codigo" means
// that the user leaves the box without typing.
void TestConsoleDetalhe::codigoDigitado_data() {
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QVariant>("esperado");
    QTest::addColumn<QString>("nome");
    QTest::newRow("API administrada") << "ADMIN" << 0 << "2" << QVariant(2) << "KORVA-ERP";
    // API 3 exists, but ADMIN only operates it; the result is the same as for the unknown code 99.
    QTest::newRow("API só operada") << "ADMIN" << 0 << "3" << QVariant() << "";
    QTest::newRow("API inexistente") << "ADMIN" << 0 << "99" << QVariant() << "";
    QTest::newRow("troca para API não administrada") << "FISCAL" << 10 << "2" << QVariant() << "";
    QTest::newRow("troca para API inexistente") << "ADMIN" << 4 << "99" << QVariant() << "";
    // Only digits reach the box: "2a" is typed as "2".
    QTest::newRow("letras não entram") << "ADMIN" << 0 << "2a" << QVariant(2) << "KORVA-ERP";
    // digita() selects the old text first, and rejected letters do not replace a selection, so
    // code 2 stays.
    QTest::newRow("só letras não apagam o código") << "ADMIN" << 4 << "ab" << QVariant(2) << "KORVA-ERP";
    QTest::newRow("código inalterado") << "FISCAL" << 10 << "" << QVariant(3) << "TESSIVAR-API";
    // ADMIN does not administer API 3, yet leaving the box must keep it: an unchanged code is not
    // refused.
    QTest::newRow("inalterado sem administrar") << "ADMIN" << 10 << "" << QVariant(3) << "TESSIVAR-API";
}

void TestConsoleDetalhe::codigoDigitado() {
    QFETCH(QString, usuario);
    QFETCH(int, id);
    QFETCH(QString, codigo);
    QFETCH(QVariant, esperado);
    QFETCH(QString, nome);
    ConsoleFixture f(usuario);
    auto console = abreConsole();
    MessageBoxAnswerer respostas(QMessageBox::No);
    const bool abriu = noEditor(abreEditor(*console, id), [&](TF_ConsoleIntegracaoDetalhe& editor) {
        if (!codigo.isEmpty())
            digita(editor.DBE_API, codigo);
        // The exit handler is called directly, so the check does not depend on the focus really
        // moving.
        editor.DBE_APIExit();
        // asInteger() alone could not tell a null field from a stored 0, because a null "esperado"
        // also converts to 0.
        QCOMPARE(campo(*console, "ID_INTEGRACAO_API").isNull(), esperado.isNull());
        QCOMPARE(campo(*console, "ID_INTEGRACAO_API").asInteger(), esperado.toInt());
        QCOMPARE(campo(*console, "NOME_API").asString(), nome);
        QCOMPARE(editor.DBT_API->text(), nome);
        QCOMPARE(editor.DBE_API->text(), esperado.isNull() ? QString() : esperado.toString());
        editor.B_Sair->click();
    });
    QVERIFY(abriu);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
}

void TestConsoleDetalhe::cargaInicialDesmarcada() {
    ConsoleFixture f;
    auto console = abreConsole();
    QVERIFY(seleciona(*console, 4));
    // isVisibleTo() tells whether the button would show along with its window, so the result does
    // not depend on the window being on screen.
    QVERIFY(console->B_CargaInicial->isVisibleTo(console.get()));
    const bool abriu = noEditor(abreEditor(*console, 4), [&](TF_ConsoleIntegracaoDetalhe& editor) {
        QVERIFY(editor.cbCargaInicial->isChecked());
        editor.cbCargaInicial->click();
        editor.B_Grava->click();
    });
    QVERIFY(abriu);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    // Read from the database, since the console's table could hold the new value without it having
    // been stored.
    QCOMPARE(f.value("SELECT CARGA_INICIAL FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 4")
                 .toInt(),
             0);
    QCOMPARE(campo(*console, "ID_INTEGRACAO_RECURSO").asInteger(), 4);
    // The button follows the flag just saved, without the user selecting the row again.
    QVERIFY(!console->B_CargaInicial->isVisibleTo(console.get()));
}

QTEST_MAIN(TestConsoleDetalhe)
#include "tst_console_detalhe.moc"
