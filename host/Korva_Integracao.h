#pragma once
// The plug-in's three entry points, as a host declares them to resolve them with QLibrary.

class QSqlDatabase;

#if defined(__i386__)
// The host framework passes its procedures' first three arguments in EAX, EDX and ECX.
#define KORVA_CALL __attribute__((regparm(3)))
#else
#define KORVA_CALL
#endif

extern "C" {
/// Attaches the library to the host's open session and consumes the host's session parameter rows.
using DBSyncProc = void KORVA_CALL (*)(void* ignored, QSqlDatabase* session, void* ignored2);
/// Opens a new integration console, modally (non-zero) or without blocking (0).
using ExConsoleIntegracaoProc = void KORVA_CALL (*)(void* ignored, unsigned char modal);
/// Releases the library's windows and data module; must run before the library is unloaded.
using LibExitProc = void KORVA_CALL (*)();
}
