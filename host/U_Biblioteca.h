#pragma once
// The library's lifecycle behind its three exports: start-up at load, attaching to the host's session,
// opening the console, release, and the unload hook.

#include <QStringList>

class QSqlDatabase;

namespace korva::biblioteca {

/// Start-up at load: the component layer, the global windows in order, the data module, the short date.
void Inicia();
/// Attaches "Data_Base" to the host's open session and consumes the host's session parameter rows.
void DBSync(QSqlDatabase* session);
/// Opens a new console: modally after the clock check, or without blocking.
void Ex_F_ConsoleIntegracao(bool modal);
/// Releases the global windows and the data module in order, then finishes the component layer.
void LibExit();
/// The unload hook: without LibExit it only reports that the library must not be unloaded yet.
void Descarrega();

/// The first LANGUAGE of the parameter lines, 1 when missing or not a whole number.
int IdiomaDosParametros(const QStringList& linhas);

} // namespace korva::biblioteca
