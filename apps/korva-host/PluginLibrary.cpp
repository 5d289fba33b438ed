/*
 * Loads the integration library at run time and forwards calls to its three exported functions.
 * The constructor either resolves them all or throws, so a finished object has usable pointers.
 * The destructor calls the library's exit function before unloading it.
 */
#include "apps/korva-host/PluginLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <stdexcept>

namespace korva::host {
namespace {

// The cast cannot check the signature: Proc has to match the function the library really exports
// under that name.
template <class Proc> Proc resolve(QLibrary& library, const char* name) {
    auto proc = reinterpret_cast<Proc>(library.resolve(name));
    if (!proc)
        throw std::runtime_error(QStringLiteral("%1: export %2 missing")
                                     .arg(library.fileName(), QString::fromLatin1(name))
                                     .toStdString());
    return proc;
}

} // namespace

QString PluginLibrary::defaultPath() {
    // KORVA_LIB_DIR replaces the lib folder beside the program's own folder.
    const QString dir = qEnvironmentVariable("KORVA_LIB_DIR", QCoreApplication::applicationDirPath() +
                                                                  QStringLiteral("/../lib"));
    return QDir(dir).filePath(QStringLiteral("libkorva_integracao.so"));
}

// If this throws, the destructor does not run, so libExit is never called through an unresolved
// pointer.
PluginLibrary::PluginLibrary() : m_library(defaultPath()) {
    if (!m_library.load())
        throw std::runtime_error(m_library.errorString().toStdString());
    m_dbSync = resolve<DBSyncProc>(m_library, "DBSync");
    m_console = resolve<ExConsoleIntegracaoProc>(m_library, "Ex_F_ConsoleIntegracao");
    m_libExit = resolve<LibExitProc>(m_library, "LibExit");
}

PluginLibrary::~PluginLibrary() {
    // Must come before unload, after which the resolved pointers lead nowhere.
    libExit();
    m_library.unload();
}

void PluginLibrary::dbSync(QSqlDatabase& session) {
    m_dbSync(nullptr, &session, nullptr);
}

void PluginLibrary::openConsole(bool modal) {
    m_console(nullptr, modal ? 1 : 0);
}

void PluginLibrary::libExit() {
    if (m_exited)
        return;
    // Set before the call, so a second or nested libExit does nothing, whether it comes from a
    // caller or from the destructor.
    m_exited = true;
    m_libExit();
}

} // namespace korva::host
