#pragma once
// The integration schema as the console speaks to it: every statement and PL/SQL block the console
// sends, the code values of the resource columns, and the texts a resource's database job is built
// from. The tables, the job queue and the procedures belong to the database; nothing else in the
// console writes SQL of its own.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace korva::integracao {

/// FORMA_CONSUMO of a resource.
namespace FormaConsumo {
inline const QString StoredProcedure = QStringLiteral("P");
inline const QString Rest = QStringLiteral("R");
inline const QString Soap = QStringLiteral("S");
} // namespace FormaConsumo

/// METODO of a resource: run by a job every FREQUENCIA minutes, or on demand only.
namespace Metodo {
inline const QString IntervaloTempo = QStringLiteral("T");
inline const QString SobDemanda = QStringLiteral("D");
} // namespace Metodo

/// BROKEN of a job Oracle has stopped.
inline const QString JobParado = QStringLiteral("Y");

/// Name of the optional block of the resource list that restricts it to one API.
inline const QString BlocoApi = QStringLiteral("API");

/// The resources the connected user sees (one row per user row of their API), with descriptions,
/// full address, job dates and the user's ADMIN flag; the block API holds :ID_INTEGRACAO_API.
QStringList selectRecursos();
/// Statements of the resource list's update object. The modify statement leaves ULTIMA_MENSAGEM to the
/// integration and writes PONTEIRO_INTEGRACAO only when it differs from the value read (the list reads
/// its first 19 characters only).
QStringList insertRecurso();
QStringList modifyRecurso();
QStringList deleteRecurso();

/// The APIs of the user's resources, after the row (0, :TODAS) that stands for all of them.
QStringList selectFiltroApis();
/// The connected user's name (column USUARIO).
QStringList usuarioConectado();
/// COUNT of the user's rows with ADMIN = 1 (column QTDE).
QStringList contaAdministracoes();
/// 1 when the resource :ID_INTEGRACAO_RECURSO has a log entry, else 0 (column EXISTE).
QStringList existeLog();
/// COUNT of the jobs numbered :JOB (column QTDE).
QStringList existeJob();
/// The number a new job takes: the highest JOB plus 1, 1 for an empty queue (column JOB).
QStringList proximoJob();

/// The APIs the user administers, for the editor's search: columns "Código" and "API".
QString selectApisAdministradas();
/// Condition on ID_INTEGRACAO_API admitting only the APIs the user administers.
QString condicaoApiAdministrada();

/// Creates job :job first due at :p_nextDate, re-scheduled by :p_interval, running :p_what.
QStringList blocoCriarJob();
QStringList blocoDropJob(qint64 job);
QStringList blocoExecutaJob(qint64 job);
/// Runs the target of an on-demand stored-procedure resource as it stands.
QStringList blocoExecutar(const QString& alvo);
/// Calls `procedimento` with the resource (:ID, number) and the initial-load flag (:INICIAL, text 'S').
QStringList blocoCargaInicial(const QString& procedimento);
/// Calls a resolve procedure (a target followed by "_RESOLVE") for one log entry or item, the id
/// written as digits.
QStringList blocoResolve(const QString& procedimento, qint64 id);

/// The log entries of resource :id_integracao_recurso created between :data_ini and :data_fim (both
/// included), newest first, with the key shown, a selection flag SELECIONADO of 0, the resolve
/// procedure's name as STORED_PROCEDURE and the resource's and API's names.
QStringList selectLog();
/// The items of the entries selectLog lists (same parameters), each with SELECIONADO 0 and the resolve
/// procedure of its entry's resource. Items of other resources and periods are never read.
QStringList selectLogItens();
/// The log entry :ID_INTEGRACAO_LOG as a re-execution needs it: its key shown (CHAVE), IDENTIFICADOR
/// and its resource's resolve procedure (STORED_PROCEDURE).
QStringList selectEntradaReexecucao();
/// One row of period bounds on the server clock: today, yesterday, this and last week and month, and
/// the hour around now as date-times and as hh:mm texts.
QStringList selectDatas();

/// The procedure a target names: its text before the first "(" (empty when it has none).
QString procedimentoCargaInicial(const QString& alvo);
/// The job's interval expression: every FREQUENCIA minutes after the run (null gives an empty factor).
QString textoIntervalo(const QVariant& frequencia);
/// The job's PL/SQL text: the target as one statement, then COMMIT.
QString textoJob(const QString& alvo);
/// The job's first run: `agora` (the server clock) plus FREQUENCIA minutes.
QDateTime primeiraExecucao(const QDateTime& agora, const QVariant& frequencia);

} // namespace korva::integracao
