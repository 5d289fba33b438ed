// Qt SQL driver plugin entry for KORVASQLITE.

#include "database/KorvaSqlDriver.h"

#include <QSqlDriverPlugin>

class KorvaSqlDriverPlugin : public QSqlDriverPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QSqlDriverFactoryInterface_iid FILE "korvasqlite.json")

public:
    QSqlDriver* create(const QString& name) override {
        if (name != QLatin1String(korva::engine::DriverName))
            return nullptr;
        korva::engine::registerDriver(); // the host packages, for this copy of the engine
        return new korva::engine::KorvaSqlDriver;
    }
};

#include "KorvaSqlDriverPlugin.moc"
