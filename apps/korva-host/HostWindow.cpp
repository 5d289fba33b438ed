/*
 * Shows the host window, which keeps one database connection, the loaded integration library and a
 * timer for the job queue. The constructor connects first, then loads the library, and
 * attachLibrary writes the session rows before it calls dbSync; a language change repeats that
 * last step. The timer calls runJobs, which passes each outcome to JobQueueStatus and refreshes
 * the status line from it. runGui parses the options, creates a missing database and starts the
 * window or just the modal console.
 */
#include "apps/korva-host/HostWindow.h"

#include "apps/korva-host/HostCommands.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <cstdio>

namespace korva::host {
namespace {

// One minute between two looks at the job queue, in milliseconds.
constexpr int JobIntervalMs = 60 * 1000;

// Reuses the caller's prepared insert, binding all three values anew for each row. The order goes
// to n_value as a double; a failed insert throws, so the rows after it are not written.
void insertSessionRow(QSqlQuery& insert, const QString& name, const QString& value, int order) {
    insert.bindValue(QStringLiteral(":name"), QStringLiteral("*BDE*") + name);
    insert.bindValue(QStringLiteral(":c_value"), value);
    insert.bindValue(QStringLiteral(":n_value"), double(order));
    if (!insert.exec())
        throw std::runtime_error(insert.lastError().databaseText().toStdString());
}

QString defaultDatabaseFolder() {
    return QDir::current().filePath(QStringLiteral("demo-db"));
}

} // namespace

// Adds to the totals since the start. The lines "JOB 1 ok" and "JOB 2 failed: x" raise run by 2
// and failed by 1; an empty list just moves lastRun. lastError stays after later successes, so the
// status line shows the latest error and not the present state.
void JobQueueStatus::add(const QDateTime& when, const QStringList& lines) {
    lastRun = when;
    for (const QString& line : lines) {
        ++run;
        if (line.contains(QLatin1String(" failed: "))) {
            ++failed;
            lastError = line;
        }
    }
}

// Leaves both counters alone, because an exception does not tell how many jobs had run before it.
void JobQueueStatus::addFailure(const QDateTime& when, const QString& error) {
    lastRun = when;
    lastError = error;
}

QString JobQueueStatus::text() const {
    // lastRun is invalid until the first add or addFailure, which marks that nothing has run yet.
    if (!lastRun.isValid())
        return QStringLiteral("Fila de jobs: nenhuma execução ainda");
    QString status = QStringLiteral("Fila de jobs: última execução %1 · executados %2 · falharam %3")
                         .arg(lastRun.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")))
                         .arg(run)
                         .arg(failed);
    if (!lastError.isEmpty())
        status += QStringLiteral(" · último erro: ") + lastError;
    return status;
}

void writeSessionRows(QSqlDatabase& db, const HostSettings& settings) {
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "insert into korva.korva_session (name, c_value, n_value) values (:name, :c_value, :n_value)"));
    // The driver settings come first, as the host framework lists them; the library keeps them as they are.
    insertSessionRow(insert, QStringLiteral("SERVER NAME"), settings.db, 1);
    insertSessionRow(insert, QStringLiteral("USER NAME"), settings.user, 2);
    insertSessionRow(insert, QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"), 3);
    insertSessionRow(insert, QStringLiteral("LANGUAGE"), QString::number(settings.language), 4);
}

// m_connection is opened in the initialiser list, so a database that cannot be opened throws
// before a widget is made.
HostWindow::HostWindow(const HostSettings& settings)
    : m_settings(settings), m_connection(settings.db, settings.user) {
    setWindowTitle(QStringLiteral("Korva - %1@%2").arg(settings.user, QDir(settings.db).dirName()));
    auto* layout = new QVBoxLayout(this);
    auto* modal = new QPushButton(QStringLiteral("Console (modal)"), this);
    auto* modeless = new QPushButton(QStringLiteral("Console (não modal)"), this);
    m_language = new QComboBox(this);
    m_language->addItems({QStringLiteral("Português"), QStringLiteral("Español"), QStringLiteral("English")});
    // Languages count from 1 and the box from 0. The bounds keep the box on a real entry: language
    // 3 selects index 2, and so does 7.
    m_language->setCurrentIndex(qBound(0, settings.language - 1, 2));
    layout->addWidget(modal);
    layout->addWidget(modeless);
    layout->addWidget(new QLabel(QStringLiteral("Idioma"), this));
    layout->addWidget(m_language);
    layout->addStretch();
    m_status = new QLabel(m_jobStatus.text(), this);
    m_status->setObjectName(QStringLiteral("Status"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_status);
    // Wide enough for the whole title and a status line.
    resize(560, 260);
    connect(modal, &QPushButton::clicked, this, [this] { openConsole(true); });
    connect(modeless, &QPushButton::clicked, this, [this] { openConsole(false); });
    // activated fires when the user picks an entry and not on setCurrentIndex, so filling the box
    // does not sync the library a second time.
    connect(m_language, &QComboBox::activated, this, &HostWindow::changeLanguage);
    connect(&m_jobs, &QTimer::timeout, this, &HostWindow::runJobs);
    // Throws when the library or one of its exports cannot be found. The timer starts last, so no
    // job runs for a window that failed to come up.
    m_library = std::make_unique<PluginLibrary>();
    attachLibrary();
    m_jobs.start(JobIntervalMs);
}

// The library is released while m_connection is still open, since dbSync handed it a pointer to
// that database.
HostWindow::~HostWindow() {
    m_jobs.stop();
    m_library.reset(); // LibExit, then unload
}

// The rows must be in the table before dbSync, the call with which the library takes over the
// session.
void HostWindow::attachLibrary() {
    writeSessionRows(m_connection.db(), m_settings);
    m_library->dbSync(m_connection.db());
}

// Called from button clicks; an exception must not pass through Qt's event loop, so a standard one
// is caught here and the window stays usable.
void HostWindow::openConsole(bool modal) {
    try {
        m_library->openConsole(modal);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korva-host: %s\n", error.what());
    }
}

void HostWindow::changeLanguage(int index) {
    m_settings.language = index + 1;
    attachLibrary();
}

void HostWindow::runJobs() {
    // One reading of the server clock serves both to pick the due jobs and to stamp the status
    // line.
    const QDateTime now = m_connection.session().sysdate();
    try {
        const QStringList lines = engine::runDueJobs(m_connection.db(), now);
        for (const QString& line : lines)
            std::fprintf(stdout, "%s\n", qPrintable(line));
        // Reached only when the run as a whole returned; single failed jobs are then found in its
        // lines. An exception goes to addFailure instead.
        m_jobStatus.add(now, lines);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korva-host: jobs: %s\n", error.what());
        m_jobStatus.addFailure(now, QString::fromUtf8(error.what()));
    }
    m_status->setText(m_jobStatus.text());
}

// Needs an existing QApplication, since it creates widgets. process ends the program itself for
// --help or an unknown option.
int runGui(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Korva host: loads the integration library and opens its console.\n\n") +
        generalHelp());
    parser.addHelpOption();
    parser.addOption({"db", "The embedded database folder (created with the demo data when missing).", "DIR",
                      defaultDatabaseFolder()});
    parser.addOption({"user", "Database user.", "NAME", QStringLiteral("ADMIN")});
    parser.addOption({"language", "1 Portuguese, 2 Spanish, 3 English.", "N", QStringLiteral("1")});
    parser.addOption({"console", "Open the modal console at once and exit when it closes."});
    parser.process(arguments);

    HostSettings settings{parser.value("db"), parser.value("user").toUpper(),
                          parser.value("language").toInt()};
    // Only a folder without a database is filled, with the demo data, so existing data is kept.
    if (!engine::holdsDatabase(settings.db))
        engine::createDatabase(settings.db, true);
    // Also created for --console, though never shown, because it owns the connection and the
    // library that the console needs.
    HostWindow window(settings);
    if (parser.isSet("console")) {
        window.openConsole(true);
        return 0;
    }
    window.show();
    return QApplication::exec();
}

} // namespace korva::host
