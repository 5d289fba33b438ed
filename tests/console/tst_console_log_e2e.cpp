// Re-sending a logged exchange from the console end to end: a fresh demo database, the cloud API
// sandbox on a free loopback port, the console with "&Detalhes", the log viewer run modally, and the
// cloud API client sending to the sandbox.
#include "ConsoleFixture.h"

#include "apps/korva-cloud-sandbox/CloudSandbox.h"
#include "console/U_ConsoleIntegracao.h"
#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "console/U_ProgressoReexecucao.h"
#include "database/EngineApi.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/GridView.h"
#include "tests/support/MessageBoxAnswerer.h"

#include <QComboBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include <memory>

using korva::test::MessageBoxAnswerer;

namespace {

// Compared with the cell background by exact equality. Erro picks out a failed entry to re-send;
// Ajustada is the colour an earlier entry must take once its re-send was accepted.
const QColor Erro(0xFF, 0xAE, 0xAE);
const QColor Ajustada(0xFF, 0xFF, 0x93);
const QString Concluida = QStringLiteral("Execução das integrações concluida.");
const QByteArray CaminhoEscala = "/v1/escala-abate";

void apontaApi(ConsoleFixture& f, int porta) {
    f.exec("UPDATE KORVA_MAT.INTEGRACAO_API SET URL = :U WHERE NOME = 'TESSIVARAPI'",
           {{"U", QStringLiteral("http://127.0.0.1:%1").arg(porta)}});
}

// The sandbox with the cloud API's credentials as the database holds them; the API's address points at it.
std::unique_ptr<korva::sandbox::CloudSandbox> sobeSandbox(ConsoleFixture& f, bool falha) {
    // first() requires the row to exist. The columns are then read by position: 0 is USUARIO, 1 is
    // SENHA, so the order in the SELECT matters.
    const auto credenciais =
        f.rows("SELECT USUARIO, SENHA FROM KORVA_MAT.INTEGRACAO_API WHERE NOME = 'TESSIVARAPI'").first();
    korva::sandbox::Options opcoes;
    opcoes.user = credenciais.at(0).toString();
    opcoes.password = credenciais.at(1).toString();
    opcoes.fail = falha;
    auto sandbox = std::make_unique<korva::sandbox::CloudSandbox>(opcoes);
    // Port 0 lets the system choose, so port() is read only after listen() succeeded, and the
    // database gets its address after that. A failure ends the program through qFatal, because the
    // QtTest macros return void and do not fit a function that returns a pointer.
    if (!sandbox->listen(0))
        qFatal("sandbox: %s", qPrintable(sandbox->errorString()));
    apontaApi(f, sandbox->port());
    // The caller owns the server and must hold the pointer for as long as the console may send;
    // its destruction ends the sandbox.
    return sandbox;
}

// Tests look the id up by name instead of fixing a number. A null value would come back as 0.
int recursoPorNome(ConsoleFixture& f, const QString& nome) {
    return f
        .value("SELECT ID_INTEGRACAO_RECURSO FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = :N",
               {{"N", nome}})
        .toInt();
}

// dataRow is a row of the data set, as in Q_Log->value(). The grid can show rows in another order,
// so viewRow() translates it before the index is made; only the style of column 1 is read.
QColor fundo(korva::ui::GridView* view, int dataRow) {
    return view->cellStyle(view->gridModel()->index(view->gridModel()->viewRow(dataRow), 1)).background;
}

// The first listed entry drawn in the error colour; 0 when none.
int primeiraComErro(TF_ConsoleIntegracaoDetalheLog& log) {
    const int campo = log.Q_Log->fieldIndex("ID_INTEGRACAO_LOG");
    // The row numbers serve both fundo() and Q_Log->value(), so they are data rows. "First"
    // therefore follows what the grid lists, not the order of the data set.
    for (int row : log.view_log->visibleRows())
        if (fundo(log.view_log, row) == Erro)
            return log.Q_Log->value(row, campo).toInt();
    return 0;
}

// Searches by id because a re-send lists the entries again and adds a row, so a row number taken
// earlier may point elsewhere. An id that is not listed gives an invalid QVariant, which reads as
// an empty string or 0.
QVariant daEntrada(TF_ConsoleIntegracaoDetalheLog& log, int id, const char* campo) {
    const int linha = log.Q_Log->fieldIndex("ID_INTEGRACAO_LOG");
    for (int row = 0; row < log.Q_Log->rowCount(); ++row)
        if (log.Q_Log->value(row, linha).toInt() == id)
            return log.Q_Log->value(row, log.Q_Log->fieldIndex(QLatin1String(campo)));
    return {};
}

// Opens the console's "&Detalhes" on `recurso` and runs `passos` inside the modal viewer, which is then
// closed with "&Sair". False when no viewer opened.
bool noVisualizador(TF_ConsoleIntegracao& console, ConsoleFixture& f,
                    const std::function<void(TF_ConsoleIntegracaoDetalheLog&)>& passos) {
    bool abriu = false;
    // The callback has to be set up before the click on B_Detalhe: that click returns only after
    // the modal viewer has closed. For the same reason the captures by reference stay valid
    // throughout.
    korva::test::whenModalOpens([&](QWidget* janela) {
        auto* log = qobject_cast<TF_ConsoleIntegracaoDetalheLog*>(janela);
        if (!log)
            return;
        abriu = true;
        // Gives the viewer the fixture's clock, the same one the tests use to build CHAVE, so both
        // agree on what today is.
        log->agoraLocal = [&f] { return f.agora(); };
        passos(*log);
        // A QVERIFY or QCOMPARE that fails inside passos returns from that lambda only. Control
        // still gets here, so the viewer closes and the test function goes on with its own checks.
        log->B_Sair->click();
    });
    console.B_Detalhe->click();
    return abriu;
}

// Failed exchanges of today's schedule with ids primeira..ultima, the server's clock at noon.
int falhasDeHoje(ConsoleFixture& f, int primeira, int ultima) {
    const int escala = recursoPorNome(f, "EscalaAbate");
    // The offset is in minutes, and negative after noon: at 15:30 the difference is -12,600,000
    // ms, giving -210; at 09:00 it is +180. Dividing by 60000.0 keeps the seconds. It comes before
    // agora() and the inserts, which depend on the server's time.
    korva::engine::setClockOffset(
        f.db(),
        QDateTime::currentDateTime().msecsTo(QDateTime(QDate::currentDate(), QTime(12, 0))) / 60000.0);
    const QString hoje = f.agora().date().toString("dd/MM/yyyy");
    // Both ends are included, and the ids must be unused. The entries share one CHAVE, today's
    // date, so they all stand for the same schedule. Callers treat ids above ultima as rows
    // written by the run.
    for (int id = primeira; id <= ultima; ++id)
        f.exec(
            "INSERT INTO KORVA_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, "
            "DATA_CRIACAO_LOG, IDENTIFICADOR, CHAVE, SITUACAO, RESOLVE_INTEGRACAO) VALUES (:ID, :R, SYSDATE, "
            "SYSDATE, 'enviarEscalaAbate (Data Abate)', :C, 'Falha na Execução', 1)",
            {{"ID", id}, {"R", escala}, {"C", hoje}});
    return escala;
}

// Presses the run's "Cancelar" as entry `numero` comes, or `atraso` ms later (while its exchange waits).
void cancelaNo(TF_ConsoleIntegracaoDetalheLog& log, QObject& contexto, int numero, int atraso) {
    // Connected in two stages, because the progress window is only handed over when the run
    // starts. The call must come before b_Executar is clicked, and contexto must outlive that
    // click, since destroying it drops both connections.
    QObject::connect(&log, &TF_ConsoleIntegracaoDetalheLog::execucaoIniciada, &contexto,
                     [&contexto, numero, atraso](TF_ProgressoReexecucao* progresso) {
                         QObject::connect(progresso, &TF_ProgressoReexecucao::avancou, &contexto,
                                          [progresso, numero, atraso](int n, int) {
                                              // The click goes through a timer even with a delay
                                              // of 0, so it happens on a later pass of the event
                                              // loop and not inside the avancou signal. With
                                              // B_Cancelar as context, a timer still pending is
                                              // dropped if the button is destroyed.
                                              if (n == numero)
                                                  QTimer::singleShot(atraso, progresso->B_Cancelar,
                                                                     &QPushButton::click);
                                          });
                     });
}

} // namespace

// Each test builds its own ConsoleFixture, so altered rows, clock offsets and API addresses are
// set up anew and no test relies on another having run.
class TestConsoleLogE2e : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { encerraBiblioteca(); }
    void reenviaEscalaAbate_data();
    void reenviaEscalaAbate();
    void itemReenviaSuaEntrada();
    void cancelaNaMetade();
    void cancelaEnvioEmCurso();
};

// falha sets the sandbox's behaviour, and the other two columns follow from it: an accepted
// re-send logs "Resolvido" and recolours the earlier entry, while a refused one logs another
// failure and leaves the earlier entry in the error colour.
void TestConsoleLogE2e::reenviaEscalaAbate_data() {
    QTest::addColumn<bool>("falha");
    QTest::addColumn<QString>("situacao");
    QTest::addColumn<QColor>("corDaAnterior");
    QTest::newRow("aceito") << false << "Resolvido" << Ajustada;
    QTest::newRow("sandbox falhando") << true << "Falha na Execução" << Erro;
}

void TestConsoleLogE2e::reenviaEscalaAbate() {
    QFETCH(bool, falha);
    QFETCH(QString, situacao);
    QFETCH(QColor, corDaAnterior);
    ConsoleFixture f;
    const auto sandbox = sobeSandbox(f, falha);
    const int escala = recursoPorNome(f, "EscalaAbate");
    auto console = abreConsole();
    QVERIFY(seleciona(*console, escala));
    // Filled inside the viewer and checked after it closes; 0 means that no entry was found.
    int escolhida = 0;
    QString chave;
    QString corpoAntigo;
    const bool abriu = noVisualizador(*console, f, [&](TF_ConsoleIntegracaoDetalheLog& log) {
        const int personalizado = log.combo_periodos->findText("Personalizado");
        log.combo_periodos->setCurrentIndex(personalizado);
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user,
        // so the test emits it to make the viewer react as it would to one.
        emit log.combo_periodos->activated(personalizado);
        log.edtDataInicial->setDateTime(log.edtDataInicial->dateTime().addDays(-1));
        log.B_Localiza->click();
        escolhida = primeiraComErro(log);
        if (escolhida == 0)
            return;
        // Read before the run, while the list still shows the old state; the checks below compare
        // against these values.
        chave = daEntrada(log, escolhida, "CHAVE").toString();
        corpoAntigo = daEntrada(log, escolhida, "JSON_ENVIO").toString();
        const int anteriores = log.Q_Log->rowCount();
        QVERIFY(marcaEntrada(log, escolhida));
        // Must exist before the click, because the message box blocks the click until it is
        // answered. The same order holds in the other tests.
        MessageBoxAnswerer resposta(QMessageBox::Ok);
        log.b_Executar->click();
        QCOMPARE(resposta.count(), 1);
        const QString texto = resposta.box(0).text;
        // Start and end are checked separately, so text between them is tolerated. With falha
        // false the counts are 1 accepted and 0 failed; with true, 0 and 1.
        QVERIFY2(texto.startsWith(Concluida +
                                  QStringLiteral("\n\nReenviadas e aceitas: %1\nFalharam novamente: %2")
                                      .arg(falha ? 0 : 1)
                                      .arg(falha ? 1 : 0)),
                 qPrintable(texto));
        QVERIFY2(texto.endsWith("\nIgnoradas sem chave: 0\nNão executadas (cancelado): 0"),
                 qPrintable(texto));
        // Listed again: the new row first, the earlier one as the database left it.
        QCOMPARE(log.Q_Log->rowCount(), anteriores + 1);
        const int nova = entradas(log).first();
        QVERIFY(nova > escolhida);
        QCOMPARE(daEntrada(log, nova, "SITUACAO").toString(), situacao);
        QCOMPARE(daEntrada(log, nova, "CHAVE").toString(), chave);
        const int campo = log.Q_Log->fieldIndex("ID_INTEGRACAO_LOG");
        // daEntrada() returns values, not rows, so the row is searched again in the reloaded list
        // to read its colour.
        for (int row = 0; row < log.Q_Log->rowCount(); ++row)
            if (log.Q_Log->value(row, campo).toInt() == escolhida)
                QCOMPARE(fundo(log.view_log, row), corDaAnterior);
    });
    QVERIFY(abriu);
    QVERIFY2(escolhida > 0, "no entry in the error colour");
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    if (falha) {
        // A failing sandbox keeps no payload, so the refused exchange shows only in the log.
        QVERIFY(sandbox->payloads().isEmpty());
        return;
    }
    // The body was rebuilt from the slaughter data of the entry's date and sent with PUT.
    QCOMPARE(sandbox->payloads().size(), 1);
    const auto recebidos = sandbox->payloads().value(CaminhoEscala);
    QCOMPARE(recebidos.size(), 1);
    const korva::json::Json recebido = recebidos.first();
    QCOMPARE(QString::fromStdString(recebido.at("method").get<std::string>()), QStringLiteral("PUT"));
    // The highest id belongs to the exchange just logged, so its stored body can be held against
    // what the sandbox received.
    const QString enviado =
        f.value("SELECT JSON_ENVIO FROM KORVA_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_LOG = "
                "(SELECT MAX(ID_INTEGRACAO_LOG) FROM KORVA_MAT.INTEGRACAO_LOG)")
            .toString();
    QVERIFY(enviado != corpoAntigo);
    // Both sides are compared as parsed JSON, so a difference in whitespace alone does not matter.
    QCOMPARE(korva::json::Json::parse(enviado.toStdString()), recebido.at("payload"));
    QVERIFY(recebido.at("payload").contains("lote_abate"));
}

// A cloud API resource that logs per item: executing an item resends the exchange of its entry.
void TestConsoleLogE2e::itemReenviaSuaEntrada() {
    ConsoleFixture f;
    const auto sandbox = sobeSandbox(f, false);
    const int escala = recursoPorNome(f, "EscalaAbate");
    // Set before the viewer opens, which is then expected to be in sub-item mode.
    f.exec("UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET GRAVAR_LOG_SUBITEM = 1 WHERE ID_INTEGRACAO_RECURSO = :R",
           {{"R", escala}});
    // Noon, so that the opening hour around the server's time holds the entry whenever the test runs.
    korva::engine::setClockOffset(
        f.db(),
        QDateTime::currentDateTime().msecsTo(QDateTime(QDate::currentDate(), QTime(12, 0))) / 60000.0);
    const QString hoje = f.agora().date().toString("dd/MM/yyyy");
    // The entry of today's schedule gets an item; the item's id is the id of an entry of another date.
    f.exec("INSERT INTO KORVA_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, "
           "DATA_CRIACAO_LOG, IDENTIFICADOR, CHAVE, SITUACAO, RESOLVE_INTEGRACAO) VALUES (9000, :R, SYSDATE, "
           "SYSDATE, 'enviarEscalaAbate (Data Abate)', :C, 'Falha na Execução', 1)",
           {{"R", escala}, {"C", hoje}});
    // Dated 30 days back, this entry lies outside the opening period, and its CHAVE differs from
    // today's, so a re-send of the wrong entry would show.
    f.exec(
        "INSERT INTO KORVA_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, "
        "DATA_CRIACAO_LOG, IDENTIFICADOR, CHAVE, SITUACAO, RESOLVE_INTEGRACAO) VALUES (9100, :R, "
        "SYSDATE - 30, SYSDATE - 30, 'enviarEscalaAbate (Data Abate)', '01/01/2020', 'Falha na Execução', 1)",
        {{"R", escala}});
    // Item 9100 belongs to entry 9000 but shares its number with entry 9100. If the item's id were
    // taken for an entry's id, the new row would carry 01/01/2020 instead of today's date.
    f.exec(
        "INSERT INTO KORVA_MAT.INTEGRACAO_LOG_ITEM (ID_INTEGRACAO_LOG_ITEM, ID_INTEGRACAO_LOG, CHAVE, "
        "SITUACAO, "
        "MENSAGEM_RETORNO, RESOLVE_INTEGRACAO) VALUES (9100, 9000, 'lote', 'Falha na Execução', 'erro', 1)");
    auto console = abreConsole();
    QVERIFY(seleciona(*console, escala));
    const bool abriu = noVisualizador(*console, f, [&](TF_ConsoleIntegracaoDetalheLog& log) {
        QVERIFY(log.modoSubItem());
        QVERIFY(focaEntrada(log, 9000));
        QVERIFY(marcaItem(log, 9100));
        MessageBoxAnswerer resposta(QMessageBox::Ok);
        log.b_Executar->click();
        QCOMPARE(resposta.count(), 1);
    });
    QVERIFY(abriu);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    // 9100 is the highest id inserted above, so anything beyond it was logged by the run: exactly
    // one row, with the key of entry 9000.
    const auto novas =
        f.rows("SELECT CHAVE, SITUACAO FROM KORVA_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_LOG > 9100");
    QCOMPARE(novas.size(), 1);
    QCOMPARE(novas.first().at(0).toString(), hoje);
    QCOMPARE(novas.first().at(1).toString(), QStringLiteral("Resolvido"));
    QCOMPARE(sandbox->payloads().value(CaminhoEscala).size(), 1);
}

// Four failed exchanges of today's schedule re-sent, "Cancelar" pressed as the third comes: the summary
// counts what the log and the sandbox hold.
void TestConsoleLogE2e::cancelaNaMetade() {
    ConsoleFixture f;
    const auto sandbox = sobeSandbox(f, false);
    const int escala = falhasDeHoje(f, 9001, 9004);
    auto console = abreConsole();
    QVERIFY(seleciona(*console, escala));
    QString texto;
    const bool abriu = noVisualizador(*console, f, [&](TF_ConsoleIntegracaoDetalheLog& log) {
        for (int id = 9001; id <= 9004; ++id)
            QVERIFY(marcaEntrada(log, id));
        QObject contexto;
        // Entries 1 and 2 are complete when the third is announced, and the cancel reaches the run
        // before the third is sent.
        cancelaNo(log, contexto, 3, 0);
        MessageBoxAnswerer resposta(QMessageBox::Ok);
        log.b_Executar->click();
        QCOMPARE(resposta.count(), 1);
        texto = resposta.box(0).text;
    });
    QVERIFY(abriu);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    const int reenviadas =
        f.value("SELECT COUNT(*) FROM KORVA_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_LOG > 9004 "
                "AND SITUACAO = 'Resolvido'")
            .toInt();
    QCOMPARE(reenviadas, 2);
    // Counted again without SITUACAO: a total of 2 shows that the cancelled third entry left no
    // row, not even a failed one.
    QCOMPARE(f.value("SELECT COUNT(*) FROM KORVA_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_LOG > 9004").toInt(),
             2);
    QCOMPARE(sandbox->payloads().value(CaminhoEscala).size(), 1); // one schedule, kept once by its date
    // The whole text is compared. With 2 re-sent, 4 - 2 = 2 are reported as not executed, namely
    // the third and the fourth.
    QCOMPARE(texto, Concluida + QStringLiteral("\n\nReenviadas e aceitas: %1\nFalharam novamente: 0\n"
                                               "Ignoradas sem chave: 0\nNão executadas (cancelado): %2")
                                    .arg(reenviadas)
                                    .arg(4 - reenviadas));
}

// A peer that takes the request and never answers: "Cancelar" abandons the exchange in flight at once
// instead of waiting out the read time-out, and the entry after it is left.
void TestConsoleLogE2e::cancelaEnvioEmCurso() {
    ConsoleFixture f;
    // It listens, but nothing here handles its connections, so the client can connect and then
    // waits for a reply.
    QTcpServer mudo;
    QVERIFY(mudo.listen(QHostAddress::LocalHost));
    apontaApi(f, mudo.serverPort());
    const int escala = falhasDeHoje(f, 9001, 9002);
    auto console = abreConsole();
    QVERIFY(seleciona(*console, escala));
    QString texto;
    QElapsedTimer relogio;
    const bool abriu = noVisualizador(*console, f, [&](TF_ConsoleIntegracaoDetalheLog& log) {
        for (int id = 9001; id <= 9002; ++id)
            QVERIFY(marcaEntrada(log, id));
        QObject contexto;
        // The 300 ms let the first exchange get under way before the cancel. It then counts as
        // failed, and the second entry as not executed.
        cancelaNo(log, contexto, 1, 300);
        MessageBoxAnswerer resposta(QMessageBox::Ok);
        relogio.start();
        log.b_Executar->click();
        QCOMPARE(resposta.count(), 1);
        texto = resposta.box(0).text;
    });
    QVERIFY(abriu);
    // The clock starts just before the click and is read after the viewer closed. The limit is far
    // above the 300 ms delay, which leaves room for a slow machine.
    QVERIFY2(relogio.elapsed() < 20000, qPrintable(QString::number(relogio.elapsed())));
    // Only fragments are checked here, and fromUtf8 is needed for the accented letters in the
    // narrow literals.
    for (const char* parte :
         {"Falharam novamente: 1", "Não executadas (cancelado): 1", "cancelado pelo usuário"})
        QVERIFY2(texto.contains(QString::fromUtf8(parte)), qPrintable(texto));
}

// The moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestConsoleLogE2e)
#include "tst_console_log_e2e.moc"
