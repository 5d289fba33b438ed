// The plug-in's three exports, and the start-up and unload hook tied to the library's load.

#include "host/Korva_Integracao.h"

#include "host/U_Biblioteca.h"

#define KORVA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Constructed at load and destroyed at unload. This unit is linked after every other unit of the
// library, so their static data is ready when the start-up runs.
struct Carga {
    Carga() { korva::biblioteca::Inicia(); }
    ~Carga() { korva::biblioteca::Descarrega(); }
};

const Carga carga;

} // namespace

KORVA_EXPORT void KORVA_CALL DBSync(void*, QSqlDatabase* session, void*) {
    korva::biblioteca::DBSync(session);
}

KORVA_EXPORT void KORVA_CALL Ex_F_ConsoleIntegracao(void*, unsigned char modal) {
    korva::biblioteca::Ex_F_ConsoleIntegracao(modal != 0);
}

KORVA_EXPORT void KORVA_CALL LibExit() {
    korva::biblioteca::LibExit();
}
