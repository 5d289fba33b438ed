#pragma once
// The host application's window: it loads the integration library on an embedded database, hands it
// the session and opens the console, as the ERP's own host does.

#include "apps/korva-host/PluginLibrary.h"
#include "database/DatabaseFolder.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;

namespace korva::host {

struct HostSettings {
    QString db;
    QString user;
    int language = 1;
};

/// Writes the host's session parameter rows ("*BDE*" + name) for the library to consume.
void writeSessionRows(QSqlDatabase& db, const HostSettings& settings);

/// What the job queue did since the host started, for the window's status line.
struct JobQueueStatus {
    QDateTime lastRun;
    int run = 0;
    int failed = 0;
    QString lastError;

    /// Counts one run's output lines ("JOB n ok", "JOB n failed: ...") at `when`.
    void add(const QDateTime& when, const QStringList& lines);
    /// Counts a run that failed as a whole.
    void addFailure(const QDateTime& when, const QString& error);
    QString text() const;
};

class HostWindow : public QWidget {
    Q_OBJECT
public:
    explicit HostWindow(const HostSettings& settings);
    ~HostWindow() override;

    /// Writes the session rows and calls DBSync (again, after a language change).
    void attachLibrary();
    void openConsole(bool modal);
    /// Runs the due jobs now, as the timer does.
    void runJobs();
    const JobQueueStatus& jobStatus() const { return m_jobStatus; }

private:
    void changeLanguage(int index);

    HostSettings m_settings;
    engine::Connection m_connection;
    std::unique_ptr<PluginLibrary> m_library;
    QComboBox* m_language = nullptr;
    QLabel* m_status = nullptr;
    JobQueueStatus m_jobStatus;
    QTimer m_jobs;
};

/// The GUI host: `korva-host [--db DIR] [--user NAME] [--language N] [--console]`.
int runGui(const QStringList& arguments);

} // namespace korva::host
