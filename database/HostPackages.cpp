#include "database/EngineApi.h"
#include "database/Packages.h"
#include "database/SiteProcedures.h"

namespace korva::engine {

void registerHostPackages() {
    packages::registerKorva();
    packages::registerInconsistencia();
    packages::registerIntegracao();
    packages::registerDbmsJob();
    setProcedureResolver(site::resolve);
}

} // namespace korva::engine
