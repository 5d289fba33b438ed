#pragma once
// The integration library as the host loads it: QLibrary plus its three resolved entry points.

#include "host/Korva_Integracao.h"

#include <QLibrary>
#include <QString>

namespace korva::host {

class PluginLibrary {
public:
    /// Loads the library (KORVA_LIB_DIR, else ../lib beside the executable); throws when it cannot.
    PluginLibrary();
    /// Calls LibExit when it has not run yet, then unloads.
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    /// Default location of the built library.
    static QString defaultPath();

    void dbSync(QSqlDatabase& session);
    void openConsole(bool modal);
    void libExit();

private:
    QLibrary m_library;
    DBSyncProc m_dbSync = nullptr;
    ExConsoleIntegracaoProc m_console = nullptr;
    LibExitProc m_libExit = nullptr;
    bool m_exited = false;
};

} // namespace korva::host
