#pragma once
// The current user's rights on the record being listed or edited, as the host system's package
// reports them for the session.

namespace korva::framework {

struct Permissoes {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};

/// Reads the three flags with a temporary query on "Data_Base"; a flag is set when its value is 1.
Permissoes lePermissoes();

} // namespace korva::framework
