// korva-cloud-sandbox: the cloud API stand-in on 127.0.0.1 for demos and tests.
#include "apps/korva-cloud-sandbox/CloudSandbox.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

// A variable that is set but empty counts as missing, so it cannot blank out the default user or
// password.
QString environmentOr(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

// stdout is usually block-buffered when it is a pipe; the flush lets a script waiting for the
// "listening" line see it at once.
void printLine(const QString& line) {
    std::fputs(qPrintable(line + '\n'), stdout);
    std::fflush(stdout);
}

#ifdef Q_OS_UNIX
// The handler writes to socket 1 and the event loop reads from socket 0.
int signalSockets[2];

// A signal handler may call just async-signal-safe functions. write is one of them and
// QCoreApplication::quit is not, so the handler only passes a byte to the event loop.
void onTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalSockets[1], &byte, 1);
}

/// SIGTERM and SIGINT end the event loop, so the server closes and the record file is flushed.
void quitOnTerminate(QCoreApplication& app) {
    // Without the socket pair the handlers are not installed, and the signals keep the action they
    // had.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalSockets) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalSockets[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte;
        // The byte has to be taken out, or the notifier would keep firing while data is waiting.
        [[maybe_unused]] const auto read = ::read(signalSockets[0], &byte, 1);
        app.quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the signal are resumed where possible, instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    // The handlers go in last, once the sockets they write to and the notifier exist.
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
#else
void quitOnTerminate(QCoreApplication&) {}
#endif

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("korva-cloud-sandbox");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Stand-in for the cloud API on 127.0.0.1. Checks Basic authentication (401 otherwise), answers "
        "400 to a body that is not JSON and {\"result\":1,\"status\":\"ok\"} to PUT and POST, keeping the "
        "last payload per resource (path) and key (schedule date, lot id or purchase order id); GET on a "
        "resource answers what it keeps.");
    parser.addHelpOption();
    const QCommandLineOption port("port", "Port to listen on; 0 picks a free one.", "N", "8765");
    const QCommandLineOption user("user", "User expected (default $KORVA_CLOUD_USER or korva).", "NAME",
                                  environmentOr("KORVA_CLOUD_USER", "korva"));
    const QCommandLineOption password(
        "password", "Password expected (default $KORVA_CLOUD_PASSWORD or sandbox; prefer the variable).",
        "TEXT", environmentOr("KORVA_CLOUD_PASSWORD", "sandbox"));
    const QCommandLineOption record("record", "Append one JSON line per request to FILE.", "FILE");
    const QCommandLineOption fail("fail", R"(Answer {"result":0,"status":"falha simulada"}.)");
    parser.addOptions({port, user, password, record, fail});
    parser.process(app);

    bool portOk = false;
    // toUInt refuses "abc" and "-1" but accepts 70000, which the cast to quint16 would turn into
    // 4464; hence the range test.
    const uint portNumber = parser.value(port).toUInt(&portOk);
    if (!portOk || portNumber > 65535) {
        std::fputs("korva-cloud-sandbox: --port takes a number from 0 to 65535\n", stderr);
        return 2;
    }
    // The values follow the field order of Options: user, password, fail, recordPath.
    korva::sandbox::CloudSandbox sandbox(
        {parser.value(user), parser.value(password), parser.isSet(fail), parser.value(record)});
    if (!sandbox.listen(static_cast<quint16>(portNumber))) {
        std::fputs(qPrintable("korva-cloud-sandbox: " + sandbox.errorString() + '\n'), stderr);
        return 1;
    }
    // The port is read back from the server because the option may be 0, where the system chooses.
    printLine(QString("listening on 127.0.0.1:%1").arg(sandbox.port()));
    // Connected before exec, so no answered request goes unprinted.
    QObject::connect(&sandbox, &korva::sandbox::CloudSandbox::answered, &app, printLine);
    quitOnTerminate(app);
    return app.exec();
}
