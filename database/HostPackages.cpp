#include "database/EngineApi.h"
#include "database/Packages.h"
#include "database/SiteProcedures.h"

namespace korva::engine {

void registerHostPackages() {
    packages::registerKorva();
    packages::registerInconsistencia();
    packages::registerIntegracao();
    setProcedureResolver(site::resolve);
}

} // namespace korva::engine
