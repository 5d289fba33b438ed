// Statements run on the engine as a session would send them: SQL, functions, PL/SQL blocks. Each runs
// inside a savepoint that is rolled back, so inputs do not change what the next one sees.
#include "database/DatabaseFolder.h"
#include "database/EngineApi.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdint>

namespace {

korva::engine::Connection* connection = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    new QCoreApplication(*argc, *argv);
    auto* folder = new QTemporaryDir();
    korva::engine::createDatabase(folder->path(), false);
    connection = new korva::engine::Connection(folder->path(), QStringLiteral("ADMIN"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    korva::engine::Session& session = connection->session();
    try {
        session.exec(QStringLiteral("SAVEPOINT fuzz"));
    } catch (const std::exception&) {
        return 0; // the previous input left the session unusable for savepoints; next one
    }
    {
        QSqlQuery query(connection->db());
        if (query.exec(text))
            while (query.next()) {
            }
    }
    try {
        session.exec(QStringLiteral("ROLLBACK TO fuzz"));
        session.exec(QStringLiteral("RELEASE fuzz"));
    } catch (const std::exception&) {
        // the input committed or rolled back itself: the savepoint is gone
    }
    return 0;
}
