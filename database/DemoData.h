#pragma once
// The demo data set of a new embedded database: companies, users, integration APIs and resources with
// their jobs, site procedures and logs, and the slaughter-house data the cloud API client sends.

namespace korva::engine {

class Session;

namespace demo {

/// Fills an empty database; dates are placed around the session's SYSDATE (today and the days before).
void fill(Session& session);

} // namespace demo
} // namespace korva::engine
