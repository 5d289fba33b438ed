#pragma once
// Pieces shared by the parts of the demo data set.

#include "database/EngineApi.h"

namespace korva::engine::demo {

/// Inserts rows positionally into the named columns of a table.
void insertRows(Session& session, const QString& table, const QStringList& columns,
                const QList<QVariantList>& rows);

/// Day numbers around the moment the demo is created, so the data always look recent.
struct Clock {
    double now = 0;
    double today = 0;
    /// A day `daysAgo` before today at the given time.
    double at(int daysAgo, int hour, int minute = 0) const;
    double minutesAgo(int minutes) const { return now - minutes / 1440.0; }
    /// The date `daysAgo` before today as dd/mm/yyyy.
    QString dateText(int daysAgo) const;
};

Clock clockOf(Session& session);

/// Companies, users and their rights.
void fillCadastros(Session& session);
/// Integration APIs, users, resources, jobs, site procedures and logs.
void fillIntegracao(Session& session, const Clock& clock);
/// Production lines, contingency episodes, purchase orders, lots, pens, weighings, receptions, invoices.
void fillAbate(Session& session, const Clock& clock);

} // namespace korva::engine::demo
