// The plug-in as a host sees it: loaded with QLibrary, driven only through its three exports, on a
// demo database the host opened itself.
#include "apps/korva-host/PluginLibrary.h"
#include "database/DatabaseFolder.h"
#include "database/EngineApi.h"
#include "tests/support/MessageBoxAnswerer.h"

#include <QApplication>
#include <QLibrary>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using korva::host::PluginLibrary;

namespace {

// First argument that turns this executable into the child process of cicloDeVida; main compares
// it before starting the tests.
const char* const Scenario = "--cenario";

// One session row to insert: nome, valor and ordem go to name, c_value and n_value. When a name
// repeats, the lower ordem is expected to win.
struct Linha {
    QString nome; ///< without the "*BDE*" prefix unless the case needs it otherwise
    QString valor;
    double ordem;
};

/// The console's title in the library's active language (its translator is installed in the process).
QString tituloDoConsole() {
    // Without a matching translation, translate returns the source text, so the Portuguese title
    // is also what an untranslated process shows.
    return QCoreApplication::translate("TF_ConsoleIntegracao", "Console de Integração");
}

// Matches by class name as text, since the console's type is not available here. Hidden top-level
// windows are listed too, which duasChamadasNaoModais relies on after closing its consoles.
QList<QWidget*> consoles() {
    QList<QWidget*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qstrcmp(widget->metaObject()->className(), "TF_ConsoleIntegracao") == 0)
            found << widget;
    return found;
}

/// The consoles opened since `antes` was taken (the application's list has no order).
QList<QWidget*> novosConsoles(const QList<QWidget*>& antes) {
    QList<QWidget*> novos;
    for (QWidget* console : consoles())
        if (!antes.contains(console))
            novos << console;
    return novos;
}

/// Opens a non-blocking console through the export; the one it opened.
QWidget* abreNaoModal(PluginLibrary& library) {
    const QList<QWidget*> antes = consoles();
    library.openConsole(false);
    const QList<QWidget*> novos = novosConsoles(antes);
    // Null unless exactly one console appeared, so callers also catch an export that opened none
    // or several.
    return novos.size() == 1 ? novos.first() : nullptr;
}

/// Closes the first modal window that opens; records its class and whether it was the console.
class FechaModal : public QObject {
public:
    // A blocking console runs its own event loop inside the export call, so only something driven
    // by that loop can close it. The timer looks for a modal window every 20 ms.
    FechaModal() {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                vistos << QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        m_poll.start(20);
    }
    // Gets one class name per tick that finds a modal window, so a window that resisted closing
    // would be recorded again.
    QStringList vistos;

private:
    QTimer m_poll;
};

/// Runs one lifecycle scenario as a host would, in a child process: the steps given, in order, on the
/// library loaded with QLibrary, then a normal return from main (the host's QApplication goes, then
/// static destruction runs). A failing export prints its message and the scenario goes on.
int cenario(const QString& pasta, const QStringList& passos) {
    // The exit code tells the parent what happened: 2 when the library does not load, 3 when it
    // does not unload, 0 when all the steps ran. QLibrary's destructor does not unload, so without
    // a "descarrega" step the library stays loaded until the process ends.
    korva::engine::Connection conexao(pasta, "ADMIN");
    // Registered but never opened, so "dbsync-fechada" hands the library a connection that is
    // closed.
    QSqlDatabase fechada = QSqlDatabase::addDatabase("QSQLITE", "fechada");
    QLibrary library(PluginLibrary::defaultPath());
    if (!library.load())
        return 2;
    auto dbSync = reinterpret_cast<DBSyncProc>(library.resolve("DBSync"));
    auto console = reinterpret_cast<ExConsoleIntegracaoProc>(library.resolve("Ex_F_ConsoleIntegracao"));
    auto libExit = reinterpret_cast<LibExitProc>(library.resolve("LibExit"));
    // Nobody answers windows in the child; without this, a "modal" step would block until the
    // parent's timeout.
    FechaModal fechaModais;
    for (const QString& passo : passos) {
        try {
            // The steps are matched by name. Unloading happens inside the last condition: the
            // short circuit calls unload only for "descarrega", and a false result ends the
            // scenario with 3.
            if (passo == "dbsync")
                dbSync(nullptr, &conexao.db(), nullptr);
            else if (passo == "dbsync-fechada")
                dbSync(nullptr, &fechada, nullptr);
            else if (passo == "modal" || passo == "nao-modal")
                console(nullptr, passo == "modal");
            else if (passo == "libexit")
                libExit();
            else if (passo == "descarrega" && !library.unload())
                return 3;
        } catch (const std::exception& erro) {
            // The parent searches standard output for this "erro [" mark to tell a failed export
            // from a clean run.
            std::printf("erro [%s]\n", erro.what());
        }
        QCoreApplication::processEvents();
    }
    // Output to a pipe is buffered; flushing here delivers the messages even if the teardown after
    // main ends the process abnormally.
    std::fflush(stdout);
    return 0;
}

} // namespace

// Drives the loaded plug-in through PluginLibrary on a demo database that this class opens as the
// host. The slots share one connection and one loaded library, so a slot that depends on the
// language or on the session rows sets them with gravaLinhas and dbSync first. Lifecycle cases
// need unloading and process exit, so cicloDeVida runs them in child processes on the same
// database folder instead.
class TstHost : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void exportaSoTresEntradas();
    void idioma_data();
    void idioma();
    void linhasGravadasDuranteALeitura();
    void falhaNaLeituraMantemTudo();
    void relogio_data();
    void relogio();
    void duasChamadasModais();
    void duasChamadasNaoModais();
    void fecharNaoModalNaoEncerraOHost();
    void cicloDeVida_data();
    void cicloDeVida();

private:
    QSqlDatabase& db() { return m_connection->db(); }
    void gravaLinhas(const QList<Linha>& linhas, QSqlDatabase* banco = nullptr);
    int linhasRestantes();
    void exec(const QString& sql);

    // The members are destroyed in reverse order: the library, then the connection it was handed,
    // then the folder that holds the database.
    QTemporaryDir m_dir;
    QString m_pasta;
    std::unique_ptr<korva::engine::Connection> m_connection;
    std::unique_ptr<PluginLibrary> m_library;
};

void TstHost::initTestCase() {
    m_pasta = m_dir.filePath("demo-db");
    korva::engine::createDatabase(m_pasta, true);
    m_connection = std::make_unique<korva::engine::Connection>(m_pasta, "ADMIN");
    m_library = std::make_unique<PluginLibrary>();
    m_library->dbSync(db());
}

void TstHost::cleanupTestCase() {
    // The library was given the host's session, so it is released and unloaded before the
    // connection is closed at the end of this method.
    m_library->libExit();
    m_library.reset();
    // Unloaded: the library's hidden consoles and its application window went with it.
    QVERIFY(consoles().isEmpty());
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY2(widget->objectName() != "Application", "the library's application window outlived it");
    m_connection.reset();
}

// A null banco means the host's own connection. The statement is prepared once and its three
// values are bound again for each row.
void TstHost::gravaLinhas(const QList<Linha>& linhas, QSqlDatabase* banco) {
    QSqlQuery insert(banco ? *banco : db());
    QVERIFY(insert.prepare("insert into korva.korva_session (name, c_value, n_value) values (:n, :c, :o)"));
    for (const Linha& linha : linhas) {
        insert.bindValue(":n", linha.nome);
        insert.bindValue(":c", linha.valor);
        insert.bindValue(":o", linha.ordem);
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    }
}

int TstHost::linhasRestantes() {
    QSqlQuery count(db());
    // The -1 keeps a failed query from passing as an empty table in the comparisons with 0.
    if (!count.exec("select count(*) from korva.korva_session where name like '*BDE*%'") || !count.next())
        return -1;
    return count.value(0).toInt();
}

void TstHost::exec(const QString& sql) {
    QSqlQuery query(db());
    QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
}

void TstHost::exportaSoTresEntradas() {
    QProcess nm;
    // Asks for the dynamic symbols the library defines. The name is the last field of each output
    // line, so a line ending in "T DBSync" yields "DBSync"; sorting makes the comparison
    // independent of the tool's order.
    nm.start("nm", {"-D", "--defined-only", PluginLibrary::defaultPath()});
    QVERIFY(nm.waitForFinished(30000));
    QStringList nomes;
    for (const QString& linha :
         QString::fromLatin1(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        nomes << linha.section(' ', -1);
    nomes.sort();
    QCOMPARE(nomes, (QStringList{"DBSync", "Ex_F_ConsoleIntegracao", "LibExit"}));
}

void TstHost::idioma_data() {
    QTest::addColumn<QList<Linha>>("linhas");
    QTest::addColumn<QString>("titulo");
    const QString pt = "Console de Integração", es = "Consola de Integración", en = "Integration Console";
    const QString server{"*BDE*SERVER NAME"};
    // No rows, an empty value and text that is not a number all have to fall back to Portuguese,
    // not keep the language set before.
    QTest::newRow("sem linhas") << QList<Linha>{} << pt;
    QTest::newRow("espanhol") << QList<Linha>{{server, "x", 1}, {"*BDE*LANGUAGE", "2", 2}} << es;
    QTest::newRow("inglês") << QList<Linha>{{"*BDE*LANGUAGE", "3", 1}} << en;
    QTest::newRow("vazio") << QList<Linha>{{"*BDE*LANGUAGE", "", 1}} << pt;
    QTest::newRow("não é número") << QList<Linha>{{"*BDE*LANGUAGE", "dois", 1}} << pt;
    // Orders 9 and 4 are inserted in that sequence; the row with 4 counts, so its "2" gives
    // Spanish and the "3" is ignored.
    QTest::newRow("duas linhas: a de menor ordem")
        << QList<Linha>{{"*BDE*LANGUAGE", "3", 9}, {"*BDE*LANGUAGE", "2", 4}} << es;
    QTest::newRow("prefixo duas vezes") << QList<Linha>{{"*BDE*LANGUAGE*BDE*", "3", 1}} << en;
    QTest::newRow("nome em minúsculas") << QList<Linha>{{"*BDE*language", "2", 1}} << es;
}

void TstHost::idioma() {
    QFETCH(QList<Linha>, linhas);
    QFETCH(QString, titulo);
    // English is set first, so a Portuguese or Spanish title afterwards can only come from the
    // second call.
    gravaLinhas({{"*BDE*LANGUAGE", "3", 1}});
    m_library->dbSync(db()); // a language other than the expected one first
    gravaLinhas(linhas);
    m_library->dbSync(db());
    QCOMPARE(tituloDoConsole(), titulo);
    QCOMPARE(linhasRestantes(), 0);
    // The host's session still serves queries after being handed over.
    QSqlQuery query(db());
    QVERIFY(query.exec("select count(*) from korva_mat.integracao_api") && query.next());
}

namespace {

/// When the library starts its delete of the session rows, another writer adds one.
struct EscritorConcorrente {
    QString pasta;
    bool gravou = false;
    QString erro;
};

// SQLite calls this as a statement starts, with the statement's text in the last argument for this
// kind of event. Only a DELETE that names KORVA_SESSION triggers the insert; other statements pass
// through.
int aoExecutar(unsigned, void* contexto, void*, void* sql) {
    auto& escritor = *static_cast<EscritorConcorrente*>(contexto);
    const QString texto = QString::fromUtf8(static_cast<const char*>(sql)).toUpper();
    if (escritor.gravou || !texto.startsWith("DELETE") || !texto.contains("KORVA_SESSION"))
        return 0;
    // A separate connection makes this another writer, and its own statements do not reach the
    // trace, which is set on the host's handle alone.
    korva::engine::Connection outro(escritor.pasta, "ADMIN");
    QSqlQuery insert(outro.db());
    escritor.gravou = insert.exec("insert into korva.korva_session (name, c_value, n_value) "
                                  "values ('*BDE*TARDE', 'x', 99)");
    escritor.erro = insert.lastError().text();
    return 0;
}

} // namespace

void TstHost::linhasGravadasDuranteALeitura() {
    gravaLinhas({{"*BDE*LANGUAGE", "1", 1}});
    EscritorConcorrente escritor{m_pasta, false, {}};
    // The trace needs the raw handle of the very session given to dbSync; on another connection it
    // would not see the library's statements.
    sqlite3* handle = korva::engine::sessionOf(db()).handle();
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, aoExecutar, &escritor);
    m_library->dbSync(db());
    // Tracing stops before the count below and before the local escritor, whose address SQLite
    // holds, goes out of scope.
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    QVERIFY2(escritor.gravou, qPrintable(escritor.erro));
    // The late row, *BDE*TARDE, arrived after the delete had begun and still must not remain.
    QCOMPARE(linhasRestantes(), 0);
}

void TstHost::falhaNaLeituraMantemTudo() {
    // Spanish is loaded successfully first, so the later check can tell a kept language from a
    // fall back to Portuguese.
    gravaLinhas({{"*BDE*LANGUAGE", "2", 1}});
    m_library->dbSync(db());
    exec("alter table korva.korva_session rename to korva_session_guardada");
    {
        // The guard gives the table its name back when the block ends, even if the check inside
        // returns early; later slots need the table.
        const auto devolve =
            qScopeGuard([this] { exec("alter table korva.korva_session_guardada rename to korva_session"); });
        QVERIFY_THROWS_EXCEPTION(std::exception, m_library->dbSync(db()));
    }
    QCOMPARE(tituloDoConsole(), QString("Consola de Integración"));
    // The library stays attached to the host's session: the console still opens.
    QWidget* console = abreNaoModal(*m_library);
    QVERIFY(console && console->isVisible());
    console->close();
}

void TstHost::relogio_data() {
    QTest::addColumn<double>("minutos");
    QTest::addColumn<bool>("abre");
    // The limit lies between 179 and 181 minutes in both directions: at 179 the console opens, at
    // 181 a message box takes its place.
    QTest::newRow("2 h 59 min adiantado") << 179.0 << true;
    QTest::newRow("2 h 59 min atrasado") << -179.0 << true;
    QTest::newRow("3 h 1 min atrasado") << -181.0 << false;
    QTest::newRow("3 h 1 min adiantado") << 181.0 << false;
}

void TstHost::relogio() {
    QFETCH(double, minutos);
    QFETCH(bool, abre);
    // With no session rows the language returns to Portuguese, which the message text compared
    // below depends on.
    m_library->dbSync(db()); // Portuguese
    korva::engine::setClockOffset(db(), minutos);
    const auto volta = qScopeGuard([this] { korva::engine::setClockOffset(db(), 0); });
    {
        // The block ends this object's timer before the second attempt; otherwise it could close
        // the message box before the answerer has recorded it.
        FechaModal fecha;
        m_library->openConsole(true);
        QCOMPARE(fecha.vistos, QStringList{abre ? "TF_ConsoleIntegracao" : "QMessageBox"});
    }
    // The first attempt only proved which class of window appeared. This one repeats the call to
    // read the message and to check that it offers a single button.
    if (!abre) {
        korva::test::MessageBoxAnswerer resposta(QMessageBox::Ok);
        m_library->openConsole(true);
        QCOMPARE(resposta.count(), 1);
        QCOMPARE(resposta.box(0).text,
                 QString("Data/hora do servidor é muito diferente do computador local."));
        QCOMPARE(resposta.box(0).buttons.size(), 1);
    }
    // The non-blocking console never checks the clock.
    QWidget* console = abreNaoModal(*m_library);
    QVERIFY(console && console->isVisible());
    console->close();
}

void TstHost::duasChamadasModais() {
    const int antes = consoles().size();
    // QPointer turns null when its window is destroyed, which is how the test knows that each
    // console was gone by the end. It also lets a second console count as new even if it reuses
    // the first one's address, because the last entry is null by then.
    QList<QPointer<QWidget>> vistos;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && (vistos.isEmpty() || vistos.last() != modal)) {
            vistos << modal;
            modal->close();
        }
    });
    poll.start(20);
    m_library->openConsole(true);
    m_library->openConsole(true);
    QCOMPARE(vistos.size(), 2);
    QVERIFY(vistos[0].isNull() && vistos[1].isNull()); // each destroyed before the call returned
    QCOMPARE(consoles().size(), antes);
}

void TstHost::duasChamadasNaoModais() {
    // Consoles closed by earlier slots may still exist hidden, so the test compares against this
    // list instead of expecting exactly two.
    const QList<QWidget*> antes = consoles();
    m_library->openConsole(false);
    m_library->openConsole(false);
    const QList<QWidget*> novos = novosConsoles(antes);
    QCOMPARE(novos.size(), 2);
    QVERIFY(novos[0] != novos[1]);
    for (QWidget* console : novos) {
        QVERIFY(console->isVisible());
        QVERIFY(console->close());
    }
    // Closing a non-blocking console hides it without destroying it: both are still listed, and
    // the pointers can still be used below.
    QCOMPARE(novosConsoles(antes), novos);
    for (QWidget* console : novos)
        QVERIFY(console->isHidden());
}

// Qt by default ends the application when its last visible window closes. The console closes on
// the first pass of the loop and the second timer fires 300 ms later; if closing had ended the
// loop, exec would return with continuou still false.
void TstHost::fecharNaoModalNaoEncerraOHost() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        widget->hide(); // the console is the last window on screen
    QWidget* console = abreNaoModal(*m_library);
    QVERIFY(console);
    bool continuou = false;
    QTimer::singleShot(0, console, [console] { console->close(); });
    QTimer::singleShot(300, this, [&continuou] {
        continuou = true;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    QVERIFY(continuou);
}

void TstHost::cicloDeVida_data() {
    QTest::addColumn<QStringList>("passos");
    // True in exactly the rows whose steps have no "libexit", whether the library is then unloaded
    // or the process just ends.
    QTest::addColumn<bool>("avisa");       ///< "Need call dxFinalize…" on stderr
    QTest::addColumn<QString>("mensagem"); ///< an export's error printed, empty when none
    const QString fechada = "não está aberta";
    const QString liberada = "liberada por LibExit";
    QTest::newRow("ordem normal") << QStringList{"dbsync", "nao-modal", "libexit", "descarrega"} << false
                                  << QString();
    QTest::newRow("LibExit e sai sem descarregar")
        << QStringList{"dbsync", "nao-modal", "libexit"} << false << QString();
    QTest::newRow("descarrega sem LibExit")
        << QStringList{"dbsync", "nao-modal", "descarrega"} << true << QString();
    QTest::newRow("sai sem LibExit") << QStringList{"dbsync", "nao-modal"} << true << QString();
    QTest::newRow("DBSync duas vezes")
        << QStringList{"dbsync", "dbsync", "libexit", "descarrega"} << false << QString();
    QTest::newRow("não modal duas vezes")
        << QStringList{"dbsync", "nao-modal", "nao-modal", "libexit", "descarrega"} << false << QString();
    QTest::newRow("modal duas vezes")
        << QStringList{"dbsync", "modal", "modal", "libexit", "descarrega"} << false << QString();
    // LibExit is not final: a later DBSync must make the library usable again, and a second
    // LibExit must release it without the warning.
    QTest::newRow("LibExit e DBSync")
        << QStringList{"dbsync", "nao-modal", "libexit", "dbsync", "nao-modal", "libexit", "descarrega"}
        << false << QString();
    // The export must report an error here and the process must go on, since the unload that
    // follows still has to succeed.
    QTest::newRow("console depois de LibExit")
        << QStringList{"dbsync", "libexit", "nao-modal", "descarrega"} << false << liberada;
    // Loading alone is enough for the warning, even though no export was called.
    QTest::newRow("só carrega e descarrega") << QStringList{"descarrega"} << true << QString();
    QTest::newRow("DBSync com a conexão fechada")
        << QStringList{"dbsync-fechada", "libexit", "descarrega"} << false << fechada;
}

void TstHost::cicloDeVida() {
    QFETCH(QStringList, passos);
    QFETCH(bool, avisa);
    QFETCH(QString, mensagem);
    QProcess filho;
    // Starts this same executable with the scenario mark, the database folder and the steps; main
    // sends those arguments to cenario.
    filho.start(QCoreApplication::applicationFilePath(), QStringList{Scenario, m_pasta} + passos);
    QVERIFY(filho.waitForFinished(60000));
    const QString saida = QString::fromUtf8(filho.readAllStandardOutput());
    const QByteArray erros = filho.readAllStandardError();
    // Checked before the output, so a crash during unloading or static destruction is reported
    // with its exit code and standard error.
    QVERIFY2(filho.exitStatus() == QProcess::NormalExit && filho.exitCode() == 0,
             qPrintable(QString("exit %1, stderr: %2").arg(filho.exitCode()).arg(QString::fromUtf8(erros))));
    QCOMPARE(erros.contains("Need call dxFinalize before free library!\n"), avisa);
    if (mensagem.isEmpty())
        QVERIFY2(!saida.contains("erro ["), qPrintable(saida));
    else
        QVERIFY2(saida.contains(mensagem), qPrintable(saida));
}

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The steps begin at argument 3, after the program, the mark and the folder. The application
    // object already exists here, so it is destroyed after cenario returns, as in a real host.
    if (argc > 2 && qstrcmp(argv[1], Scenario) == 0)
        return cenario(QString::fromLocal8Bit(argv[2]), app.arguments().mid(3));
    TstHost test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_host.moc"
