// korva-host's send and resolve commands: what they print, their exit codes and the requests they make.
#include "CloudFixture.h"

#include <QEventLoop>
#include <QProcess>
#include <QTest>
#include <QTimer>

namespace {

// The defaults are also the result of a run that had to be killed: -1 with both texts empty, which
// no expected exit code here (0 or 1) can match.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

/// Runs korva-host on the fixture's folder while this process keeps serving HTTP.
Run korvaHost(CloudFixture& fixture, QStringList arguments) {
    QProcess process;
    process.setProgram(qEnvironmentVariable("KORVA_BIN_DIR") + "/korva-host");
    process.setArguments(arguments << "--db" << fixture.folder());
    // A nested event loop and not waitForFinished(): the HTTP server the child talks to lives in
    // this process and could not answer while the thread was blocked.
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that cannot start never emits finished, so the error must end the loop too. After
    // a crash both signals come, and the second quit does no harm.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    process.start();
    loop.exec();
    // Still running here means the 60 seconds ran out. The child is killed and reaped before its
    // QProcess is destroyed.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // exitCode() means something only after a normal exit, so a crash is reported as -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT
private slots:
    void send_data();
    void send();
    void resolve();
};

// In each row outStart is only the beginning of standard output, while err is the whole of
// standard error. The request is written as method, space and path; an empty one means that
// nothing may reach the server.
void TestCli::send_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("outStart");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QByteArray>("request");

    // The head printed for an accepted exchange. The body that was sent follows directly after its
    // last line.
    const QString ok = "result: true\nsituacaoIntegracao: Executada\nmensagemRetorno: ok\njsonEnvio:\n";
    QTest::newRow("schedule") << QStringList{"send", "schedule", "--date", "05/03/2024"} << 0
                              << ok + "{\r\n  \"lote_abate\":["
                              << "" << QByteArray("PUT /v1/escala-abate");
    // The body is short enough to be spelled out here, so this row covers the output up to the end
    // of jsonRetorno.
    QTest::newRow("weighings deleted")
        << QStringList{"send", "weighings", "--date", "05/03/2024", "--lot", "100", "--delete"} << 0
        << ok + "{\r\n  \"id_lote_abate\":100\r\n}\njsonRetorno:\n{\"result\":1,\"status\":\"ok\"}\n"
        << "" << QByteArray("POST /v1/pesagem-abate");
    QTest::newRow("reception") << QStringList{"send", "reception", "--order", "10"} << 0
                               << ok + "{\r\n  \"cnpj\":["
                               << "" << QByteArray("PUT /v1/recebimento");
    // Nothing to send is not an error: result is false and all texts are empty, yet the exit code
    // is 0 and standard error stays empty.
    QTest::newRow("nothing to send")
        << QStringList{"send", "reception", "--order", "30"} << 0
        << "result: false\nsituacaoIntegracao: \nmensagemRetorno: \njsonEnvio:\n\n"
           "jsonRetorno:\n\n"
        << "" << QByteArray();
    // The operation raises for order 40, which has no cloud id. The exception's text becomes the
    // line on standard error and the exit code is 1.
    QTest::newRow("error of the operation") << QStringList{"send", "reception", "--order", "40"} << 1 << ""
                                            << "Ordem de Compra Integração não Informada!\n"
                                            << QByteArray();
    QTest::newRow("date not understood") << QStringList{"send", "schedule", "--date", "2024-03-05"} << 1 << ""
                                         << "--date takes a date as DD/MM/YYYY, not '2024-03-05'\n"
                                         << QByteArray();
    QTest::newRow("unknown data") << QStringList{"send", "lots", "--date", "05/03/2024"} << 1 << ""
                                  << "send: unknown data 'lots': schedule, weighings or reception\n"
                                  << QByteArray();
}

void TestCli::send() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, outStart);
    QFETCH(QString, err);
    QFETCH(QByteArray, request);
    CloudFixture fixture;
    const Run run = korvaHost(fixture, arguments);
    // Standard error is compared first, so that an unexpected failure shows its message and not
    // just a differing exit code.
    QCOMPARE(run.err, err);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out.left(outStart.size()), outStart);
    if (request.isEmpty()) {
        QVERIFY(fixture.server().requests().isEmpty());
    } else {
        QCOMPARE(fixture.server().requests().size(), 1);
        const korva::http::Request& received = fixture.server().requests().first();
        QCOMPARE(received.method + ' ' + received.path(), request);
        // The printed body must be exactly what the server received, enclosed by the two labels.
        // This covers the part of the text that outStart leaves open.
        QVERIFY(run.out.contains("\njsonEnvio:\n" + QString::fromUtf8(received.body) + "\njsonRetorno:\n"));
    }
}

// Three ids in one run, of which only the second can be resolved: a failure must not stop the ids
// after it, and one failure is enough for exit code 1.
void TestCli::resolve() {
    CloudFixture fixture;
    const qint64 good = fixture.addLogRow(2, "excluirPesagensAbate (id_lote_abate)", "100");
    // The key of a schedule entry is its date, so this text fails before any request is made.
    const qint64 bad = fixture.addLogRow(1, "excluirEscalaAbate (Data Abate)", "ontem");
    const Run run = korvaHost(fixture, {"resolve", QString::number(bad), QString::number(good), "x"});
    QCOMPARE(run.exitCode, 1);
    // Failures of single entries belong to the report on standard output; standard error stays
    // empty.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, QString("log %1: failed: 'ontem' is not a valid date\n"
                              "log %2: accepted: Resolvido\n"
                              "log x: failed: no such log entry\n"
                              "accepted: 1, failed: 2, skipped (no key): 0, cancelled: 0\n")
                          .arg(bad)
                          .arg(good));
    QCOMPARE(fixture.server().requests().size(), 1);
    // The test added bad last, so the one row found with bad + 1 was written by the resolve run
    // itself.
    QCOMPARE(fixture.logRows(bad + 1).size(), 1);
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
