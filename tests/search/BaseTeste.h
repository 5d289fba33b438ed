#pragma once
// A fresh embedded database in a temporary folder, attached as "Data_Base", for the window tests of
// the search dialogs and the error windows.

#include "database/DatabaseFolder.h"
#include "database/EngineApi.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

#include <memory>

class BaseTeste {
public:
    BaseTeste() {
        korva::engine::registerDriver();
        korva::engine::createDatabase(m_dir.path(), false);
        m_conexao = std::make_unique<korva::engine::Connection>(m_dir.path(), QStringLiteral("ADMIN"));
        db.attach(&m_conexao->db());
    }
    ~BaseTeste() { db.detach(); }
    BaseTeste(const BaseTeste&) = delete;
    BaseTeste& operator=(const BaseTeste&) = delete;

    /// Runs a statement or block through the data layer.
    void exec(const QString& sql, const QVariantMap& parametros = {}) {
        korva::db::Query q(QStringLiteral("Data_Base"));
        q.setSql(sql);
        for (auto it = parametros.begin(); it != parametros.end(); ++it)
            q.paramByName(it.key()).setValue(it.value());
        q.execSql();
    }
    /// First column of the first row (null when none).
    QVariant valor(const QString& select) {
        korva::db::Query q(QStringLiteral("Data_Base"));
        q.setSql(select);
        q.open();
        return q.isEmpty() ? QVariant() : q.field(0).value();
    }
    korva::engine::Session& sessao() { return m_conexao->session(); }

    korva::db::Database db{QStringLiteral("Data_Base")};

private:
    QTemporaryDir m_dir;
    std::unique_ptr<korva::engine::Connection> m_conexao;
};

/// Focuses `w` and presses a key once its window is active (shortcuts reach active windows only).
inline void pressiona(QWidget* w, Qt::Key tecla) {
    w->window()->activateWindow();
    if (!QTest::qWaitForWindowActive(w->window()))
        qWarning("window %s did not become active", qPrintable(w->window()->objectName()));
    w->setFocus();
    QTest::keyClick(w, tecla);
}
