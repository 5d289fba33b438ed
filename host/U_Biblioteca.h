#pragma once
// The library's lifecycle behind its three exports: start-up at load, attaching to the host's session,
// opening the console, release, and the unload hook.

#include <QStringList>

class QSqlDatabase;

namespace korva::biblioteca {

/// Start-up at load: the component layer, the global windows in order, the data module, the short date.
void Inicia();
/// Started at load or by a DBSync after LibExit, and not released since.
bool Iniciada();
/// Attaches "Data_Base" to the host's open session and consumes the host's session parameter rows;
/// starts the library again after LibExit; throws when the session is not open.
void DBSync(QSqlDatabase* session);
/// Opens a new console: modally after the clock check, or without blocking.
void Ex_F_ConsoleIntegracao(bool modal);
/// Releases every window and object the library made (consoles, searches, error window, data module)
/// and its application object; the library then holds no Qt object.
void LibExit();
/// The unload hook, run by static destruction: destroys nothing; without LibExit it reports that the
/// library must not be unloaded yet.
void Descarrega();

/// The first LANGUAGE of the parameter lines, 1 when missing or not a whole number.
int IdiomaDosParametros(const QStringList& linhas);

} // namespace korva::biblioteca
