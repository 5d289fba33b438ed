#pragma once
// The host application's window: it loads the integration library on an embedded database, hands it
// the session and opens the console, as the ERP's own host does.

#include "apps/korva-host/PluginLibrary.h"
#include "database/DatabaseFolder.h"

#include <QTimer>
#include <QWidget>
#include <memory>

class QComboBox;

namespace korva::host {

struct HostSettings {
    QString db;
    QString user;
    int language = 1;
};

/// Writes the host's session parameter rows ("*BDE*" + name) for the library to consume.
void writeSessionRows(QSqlDatabase& db, const HostSettings& settings);

class HostWindow : public QWidget {
    Q_OBJECT
public:
    explicit HostWindow(const HostSettings& settings);
    ~HostWindow() override;

    /// Writes the session rows and calls DBSync (again, after a language change).
    void attachLibrary();
    void openConsole(bool modal);

private:
    void changeLanguage(int index);
    void runJobs();

    HostSettings m_settings;
    engine::Connection m_connection;
    std::unique_ptr<PluginLibrary> m_library;
    QComboBox* m_language = nullptr;
    QTimer m_jobs;
};

/// The GUI host: `korva-host [--db DIR] [--user NAME] [--language N] [--console]`.
int runGui(const QStringList& arguments);

} // namespace korva::host
