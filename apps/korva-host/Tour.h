#pragma once
// `korva-host tour`: each window of the library, opened offscreen in turn on a database, saved as a PNG.

#include "apps/korva-host/HostCommands.h"

namespace korva::host {

/// The tour command (it needs a QApplication).
HostCommand tourCommand();

} // namespace korva::host
