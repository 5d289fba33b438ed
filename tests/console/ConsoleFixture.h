#pragma once
// The demo database in a temporary folder, the library's "Data_Base" attached to a connection as one
// of the demo users, the search dialog the editor uses, and escaped errors caught for the test to read.
//
// Demo users: ADMIN administers APIs 1 (TESSIVARAPI) and 2 (KORVA-ERP) and operates API 3; FISCAL
// administers API 3 (TESSIVAR-API) and operates API 2; OPERADOR operates APIs 1 and 2; VISITANTE has
// no integration rows at all.
#include "database/DatabaseFolder.h"
#include "platform/db/Database.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

class ConsoleFixture {
public:
    explicit ConsoleFixture(const QString& user = QStringLiteral("ADMIN"));
    ~ConsoleFixture();

    QSqlDatabase& db() { return m_connection->db(); }
    korva::engine::Session& session() { return m_connection->session(); }
    /// SYSDATE of the session.
    QDateTime agora() { return session().sysdate(); }

    /// Oracle text through the data layer, as the console sends it; errors propagate.
    QList<QVariantList> rows(const QString& sql, const QVariantMap& params = {});
    /// First column of the first row; null when there is none.
    QVariant value(const QString& sql, const QVariantMap& params = {});
    void exec(const QString& sql, const QVariantMap& params = {});
    /// The message the database gives for text that fails; empty when it succeeds.
    QString errorOf(const QString& sql, const QVariantMap& params = {});
    /// A site procedure the test needs (parameters as "P_ID, P_INICIAL VARCHAR2 DEFAULT 'N'").
    void defineProcedure(const QString& name, const QString& parameters, const QString& body);

    /// The job's row: JOB, NEXT_DATE, LAST_DATE, BROKEN, INTERVAL, WHAT; empty when there is none.
    QVariantList job(qint64 number);

    /// Messages of exceptions that escaped a handler (they would reach the error window).
    QStringList errors;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<korva::engine::Connection> m_connection;
    korva::db::Database m_database{QStringLiteral("Data_Base")};
};

/// Releases the library's windows while the application still exists (end of a test program).
void encerraBiblioteca();

/// Seconds between two date-times, as a double.
double segundos(const QDateTime& a, const QDateTime& b);

#include "framework/Form.h"

#include <functional>

class TF_ConsoleIntegracao;
class TF_ConsoleIntegracaoDetalhe;
class TF_ConsoleIntegracaoDetalheLog;

/// The console shown (not modally) as the host shows it: its FormShow has run.
korva::framework::FormPtr<TF_ConsoleIntegracao> abreConsole();
/// Makes the resource the list's current row; false when the list does not hold it.
bool seleciona(TF_ConsoleIntegracao& console, int recurso);
/// ID_INTEGRACAO_RECURSO of the list's rows, in order.
QList<int> recursos(TF_ConsoleIntegracao& console);
/// Runs `passo` inside the editor that `abre` opens modally; the step must close it. False when no
/// editor opened.
bool noEditor(const std::function<void()>& abre,
              const std::function<void(TF_ConsoleIntegracaoDetalhe&)>& passo);

/// The log viewer of the console's current resource, shown (not modally) as "&Detalhes" shows it, with
/// the workstation's date taken from the server clock of `f`: its FormShow has run.
korva::framework::FormPtr<TF_ConsoleIntegracaoDetalheLog> abreLog(TF_ConsoleIntegracao& console,
                                                                  ConsoleFixture& f);
/// ID_INTEGRACAO_LOG of the entries the viewer lists, in order.
QList<int> entradas(const TF_ConsoleIntegracaoDetalheLog& log);
/// Ticks (or clears) the selection box of the entry as the user does; false when it is not shown.
bool marcaEntrada(TF_ConsoleIntegracaoDetalheLog& log, int idLog, bool marcado = true);
/// The grid row of an item, its entry opened as the entry's +/- box does; -1 when it is not listed.
int linhaDoItem(TF_ConsoleIntegracaoDetalheLog& log, int idItem);
/// Clicks the selection box of an item beneath its entry (opened first); false when it is not listed
/// or the click did not tick it.
bool marcaItem(TF_ConsoleIntegracaoDetalheLog& log, int idItem);
/// Makes the entry the current row of the list (its items show beneath it).
bool focaEntrada(TF_ConsoleIntegracaoDetalheLog& log, int idLog);
