// The cloud sandbox as operators run it: a process on 127.0.0.1 that checks credentials, judges bodies,
// records requests and stops cleanly on SIGTERM.
#include "apps/korva-cloud-sandbox/CloudSandbox.h"
#include "platform/http/HttpClient.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using korva::http::Client;
using korva::json::Json;

namespace {

/// The sandbox process on a free port, stopped with SIGTERM when the test ends.
class SandboxProcess {
public:
    // Port 0 lets the system choose a free port, so runs side by side do not collide. The two
    // credential variables are removed because a value set in the developer's shell could
    // otherwise replace the default user and password that the tests rely on.
    explicit SandboxProcess(QStringList arguments) {
        process_.setProgram(qEnvironmentVariable("KORVA_BIN_DIR") + "/korva-cloud-sandbox");
        process_.setArguments(QStringList{"--port", "0"} + arguments);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("KORVA_CLOUD_USER");
        environment.remove("KORVA_CLOUD_PASSWORD");
        process_.setProcessEnvironment(environment);
        process_.start();
        // The first line is read only if output arrives within 10 seconds. Otherwise firstLine_
        // stays empty, and it is the check on firstLine() in answers() that shows it.
        if (process_.waitForStarted() && process_.waitForReadyRead(10000))
            firstLine_ = process_.readLine().trimmed();
    }
    ~SandboxProcess() { stop(); }

    QByteArray firstLine() const { return firstLine_; }
    quint16 port() const { return firstLine_.mid(firstLine_.lastIndexOf(':') + 1).toUShort(); }

    /// SIGTERM; the exit code, or -1 when the process did not end normally.
    int stop() {
        // The destructor calls stop() again after a test has already done so. Returning here gives
        // the same result and avoids signalling a process id that no longer belongs to the
        // sandbox.
        if (process_.state() == QProcess::NotRunning)
            return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
        ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
        // A process that ignores SIGTERM is killed after 10 seconds so that the test cannot hang.
        // The second wait reaps it before process_ is destroyed, and the -1 keeps a forced end
        // from passing as a clean one.
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished();
            return -1;
        }
        // A process that SIGTERM simply terminates counts as a crash exit and gives -1. Expecting
        // 0 from stop() therefore demands that the sandbox handles the signal and exits by itself.
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

private:
    QProcess process_;
    QByteArray firstLine_;
};

/// A client set up as the cloud API client sets its own: through the sandbox as proxy, JSON, Basic.
struct SandboxClient {
    // With the sandbox as proxy, addresses can name a host without its port, and the request still
    // reaches whatever port this run was given.
    SandboxClient(quint16 port, const QString& user, const QString& password) {
        client.setProxy("127.0.0.1", port);
        client.setContentType("application/json");
        // Only a null QString leaves the Authorization header unset. An empty but non-null user
        // would still send credentials, which is why the "no credentials" row uses QString() and
        // not "".
        if (!user.isNull())
            client.setBasicAuthentication(user, password);
    }
    /// The status and body of the answer, whatever the status.
    std::pair<int, Json> send(const QByteArray& method, const QByteArray& body,
                              const QString& path = "/v1/x") {
        client.setMethod(method);
        QByteArray answer;
        // Client::send returns just the body, so a normal return is reported as 200, whichever
        // success status was sent.
        int status = 200;
        try {
            answer = client.send(QUrl("http://127.0.0.1" + path), body);
        } catch (const korva::http::ProtocolError& error) {
            // A refusal such as 400 or 401 arrives as an exception. Turning it back into a status
            // and a body lets the tests compare it like any other answer.
            status = error.status();
            answer = error.body();
        }
        // The body is parsed whatever the status, so error answers have to be JSON as well.
        return {status, Json::parse(answer.toStdString())};
    }
    Client client;
};

} // namespace

// Tests the sandbox on two levels. The key under which a payload is kept is computed by calling
// CloudSandbox directly, while the other tests start a real process, talk to it through
// SandboxClient and look at the answers, the record file or the kept payloads. Each of them starts
// its own process, so recorded and kept requests do not leak from one test or data row into
// another.
class TestCloudSandbox : public QObject {
    Q_OBJECT
private slots:
    void payloadKey_data();
    void payloadKey();
    void answers_data();
    void answers();
    void recordsRequestsWithoutTheSecret();
    void keepsTheLastPayloadPerResourceAndKey();
    void failOption();
};

// The key depends on the shape of the payload. What was sent and its later deletion must give the
// same key, or a deletion could not replace what it deletes: both schedule rows give the date,
// both weighing rows for lot 7 give "7", and both reception rows give "900".
void TestCloudSandbox::payloadKey_data() {
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("key");
    QTest::newRow("schedule sent")
        << QByteArray(
               R"({"lote_abate":[{"id_ordem_compra_integracao":9,"id_lote_abate":7,"data":"2024-03-05 00:00:00"}],"lote_abate_curral":[]})")
        << "2024-03-05 00:00:00";
    QTest::newRow("schedule deleted")
        << QByteArray(R"({"data_abate":"2024-03-05 00:00:00"})") << "2024-03-05 00:00:00";
    // Without a "data" field, the same kind of lote_abate entry gives its lot, 7, and not its
    // order, 9.
    QTest::newRow("weighings sent")
        << QByteArray(
               R"({"cnpj":[{"cnpj":"1"}],"lote_abate":[{"id_ordem_compra_integracao":9,"id_lote_abate":7}],"carcaca_pesagem":[]})")
        << "7";
    // An empty lote_abate list gives no lot, so the key comes from the carcass entry's
    // id_lote_abate, 8.
    QTest::newRow("weighings of a lot without integrated order")
        << QByteArray(
               R"({"cnpj":[],"lote_abate":[],"carcaca_pesagem":[{"id_carcaca_pesagem":1,"id_lote_abate":8}]})")
        << "8";
    QTest::newRow("weighings deleted") << QByteArray(R"({"id_lote_abate":7})") << "7";
    // The order number 900 wins over the reception's own id, 3, and over the lot 7 in
    // recebimento_curral.
    QTest::newRow("reception sent")
        << QByteArray(
               R"({"cnpj":[],"recebimento":[{"id_recebimento_gado":3,"id_ordem_compra_integracao":900}],"recebimento_curral":[{"id_lote_abate":7}]})")
        << "900";
    QTest::newRow("reception deleted") << QByteArray(R"({"id_ordem_compra_gado":900})") << "900";
    QTest::newRow("anything else") << QByteArray(R"({"x":[1]})") << "";
}

void TestCloudSandbox::payloadKey() {
    QFETCH(QByteArray, payload);
    QFETCH(QString, key);
    QCOMPARE(korva::sandbox::CloudSandbox::payloadKey(Json::parse(payload.toStdString())), key);
}

void TestCloudSandbox::answers_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("result");
    QTest::newRow("accepted") << "korva"
                              << "sandbox" << QByteArray(R"({"data_abate":"2024-03-05 00:00:00"})") << 200
                              << 1;
    QTest::newRow("wrong password") << "korva"
                                    << "errada" << QByteArray("{}") << 401 << 0;
    QTest::newRow("wrong user") << "outro"
                                << "sandbox" << QByteArray("{}") << 401 << 0;
    QTest::newRow("no credentials") << QString() << QString() << QByteArray("{}") << 401 << 0;
    QTest::newRow("body not JSON") << "korva"
                                   << "sandbox" << QByteArray("data=1") << 400 << 0;
    QTest::newRow("empty body") << "korva"
                                << "sandbox" << QByteArray() << 400 << 0;
}

void TestCloudSandbox::answers() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(int, result);
    SandboxProcess sandbox({});
    QVERIFY2(sandbox.firstLine().startsWith("listening on 127.0.0.1:"), sandbox.firstLine().constData());
    SandboxClient client(sandbox.port(), user, password);
    const auto [answeredStatus, answer] = client.send("PUT", body);
    QCOMPARE(answeredStatus, status);
    QCOMPARE(answer.at("result").get<int>(), result);
    // Refusals are held only to result 0, and the wording of their status is left open.
    if (status == 200)
        QCOMPARE(QString::fromStdString(answer.at("status").get<std::string>()), QString("ok"));
    QCOMPARE(sandbox.stop(), 0);
}

void TestCloudSandbox::recordsRequestsWithoutTheSecret() {
    QTemporaryDir dir;
    const QString recordPath = dir.filePath("requests.jsonl");
    SandboxProcess sandbox({"--record", recordPath, "--user", "api", "--password", "s3gr3d0"});
    SandboxClient client(sandbox.port(), "api", "s3gr3d0");
    QCOMPARE(client.send("PUT", "{\r\n  \"id_lote_abate\":7\r\n}", "/v1/pesagem-abate").first, 200);
    QCOMPARE(client.send("POST", "não é json", "/v1/pesagem-abate").first, 400);
    // The sandbox is stopped before the file is opened, so the record is complete when it is read.
    QCOMPARE(sandbox.stop(), 0);

    QFile file(recordPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(!text.contains("s3gr3d0"));
    // Basic credentials are only Base64 of "user:password", so the encoded form would give the
    // password away as surely as the plain one.
    QVERIFY(!text.contains(QByteArray("api:s3gr3d0").toBase64()));
    const QList<QByteArray> lines = text.trimmed().split('\n');
    // One line per request, the refused one included. Splitting at line feeds works because JSON
    // escapes the CR LF inside the first body.
    QCOMPARE(lines.size(), 2);
    const Json first = Json::parse(lines[0].toStdString());
    QCOMPARE(first.at("method").get<std::string>(), "PUT");
    QCOMPARE(first.at("target").get<std::string>(), "http://127.0.0.1/v1/pesagem-abate");
    QCOMPARE(first.at("headers").at("Content-Type").get<std::string>(), "application/json");
    // The user stays readable in the record, and only the password is left out.
    QCOMPARE(first.at("headers").at("Authorization").get<std::string>(), "Basic (user api)");
    QCOMPARE(first.at("body").get<std::string>(), "{\r\n  \"id_lote_abate\":7\r\n}");
    QCOMPARE(QString::fromStdString(Json::parse(lines[1].toStdString()).at("body").get<std::string>()),
             QString("não é json"));
}

void TestCloudSandbox::keepsTheLastPayloadPerResourceAndKey() {
    SandboxProcess sandbox({});
    SandboxClient client(sandbox.port(), "korva", "sandbox");
    client.send("PUT",
                R"({"lote_abate":[{"id_lote_abate":7,"data":"2024-03-05 00:00:00"}],"lote_abate_curral":[]})",
                "/v1/escala-abate");
    client.send("PUT",
                R"({"lote_abate":[{"id_lote_abate":8,"data":"2024-03-06 00:00:00"}],"lote_abate_curral":[]})",
                "/v1/escala-abate");
    // The deletion's date gives the key of the first PUT, so it replaces that entry and leaves the
    // one for 2024-03-06 alone.
    client.send("POST", R"({"data_abate":"2024-03-05 00:00:00"})", "/v1/escala-abate");
    client.send("PUT", R"({"id_lote_abate":7})", "/v1/pesagem-abate");

    const auto [status, kept] = client.send("GET", "", "/v1/escala-abate");
    QCOMPARE(status, 200);
    // Three requests went to this resource, but two of them share a key.
    QCOMPARE(kept.size(), std::size_t(2));
    QCOMPARE(kept.at("2024-03-05 00:00:00").at("method").get<std::string>(), "POST");
    QCOMPARE(
        kept.at("2024-03-06 00:00:00").at("payload").at("lote_abate").at(0).at("id_lote_abate").get<int>(),
        8);
    QCOMPARE(client.send("GET", "", "/v1/pesagem-abate").second.size(), std::size_t(1));
}

// The simulated failure is an HTTP 200 whose body says result 0, so a caller that looks only at
// the status would miss it.
void TestCloudSandbox::failOption() {
    SandboxProcess sandbox({"--fail"});
    SandboxClient client(sandbox.port(), "korva", "sandbox");
    const auto [status, answer] = client.send("PUT", R"({"id_lote_abate":7})");
    QCOMPARE(status, 200);
    QVERIFY(answer == Json::parse(R"({"result":0,"status":"falha simulada"})"));
    // Credentials are still checked.
    SandboxClient stranger(sandbox.port(), "x", "y");
    QCOMPARE(stranger.send("PUT", "{}").first, 401);
}

QTEST_GUILESS_MAIN(TestCloudSandbox)
#include "tst_cloud_sandbox.moc"
