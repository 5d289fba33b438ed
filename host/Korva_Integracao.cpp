// The plug-in's three exports, and the start-up and unload hook tied to the library's load.

#include "host/Korva_Integracao.h"

#include "host/U_Biblioteca.h"

#include <QScopeGuard>
#include <dlfcn.h>
#include <utility>

#define KORVA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

/// While the library is started, its windows may be reached by the host (pointers, queued events,
/// language changes): a reference of its own keeps its code loaded even when the host unloads it
/// before LibExit. The code then goes, and the unload hook runs, when the process ends.
class Pino {
public:
    void prende() {
        if (m_handle)
            return;
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&Pino::endereco), &info) && info.dli_fname)
            m_handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    }
    void solta() {
        if (m_handle)
            dlclose(std::exchange(m_handle, nullptr));
    }

private:
    static void endereco() {}
    void* m_handle = nullptr;
};

Pino pino;

// Constructed at load and destroyed at unload. This unit is linked after every other unit of the
// library, so their static data is ready when the start-up runs.
struct Carga {
    Carga() {
        korva::biblioteca::Inicia();
        pino.prende();
    }
    ~Carga() { korva::biblioteca::Descarrega(); }
};

const Carga carga;

void iniciada() {
    if (korva::biblioteca::Iniciada())
        pino.prende();
}

} // namespace

KORVA_EXPORT void KORVA_CALL DBSync(void*, QSqlDatabase* session, void*) {
    const auto prende = qScopeGuard(iniciada); // started again even when attaching fails
    korva::biblioteca::DBSync(session);
}

KORVA_EXPORT void KORVA_CALL Ex_F_ConsoleIntegracao(void*, unsigned char modal) {
    korva::biblioteca::Ex_F_ConsoleIntegracao(modal != 0);
}

KORVA_EXPORT void KORVA_CALL LibExit() {
    korva::biblioteca::LibExit();
    // The host holds its own reference: dropping ours never unloads the code running here.
    pino.solta();
}
