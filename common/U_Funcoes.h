#pragma once
// Small database and text helpers shared by the windows. Helpers that read the database run one
// statement on a temporary query on "Data_Base"; their database errors reach the caller.

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace korva::db {
class Query;
}

/// Legal name of a company in upper case (a to z only); "<Todas>" for a code of zero or less.
QString NomeEmpresa(double codigo);
/// Logo of the session's company; a null image when there is none or it cannot be read.
QImage LogotipoEmpresa();
/// First column of the row of `tabela` whose `chave` equals `valor` (and `condicao`, when given);
/// null when none. The names and the condition come from the calling code, never from the user.
QVariant BuscaValor(const QString& tabela, const QString& campo, const QString& chave,
                    const QString& condicao, const QVariant& valor);
/// Company selected for the database session, as a 32-bit integer.
QVariant EmpresaAtual();
/// The database server's clock.
QDateTime DataHoraServidor();
/// The current record holds changes not yet posted (false for no query or no current record).
bool RegistroAlterado(const korva::db::Query* consulta);
/// Replaces every occurrence, left to right, never scanning a replacement again.
QString SubstituiTodos(const QString& origem, const QString& procura, const QString& substituto);
/// Switches the named optional blocks of the query's SQL on ("/*N(I)*/ ... /*N(F)*/") or off
/// ("/*N(R) ... N(R)*/", colons doubled). A name whose closing marker stands before its opening one
/// is left as it is.
void AlternaBlocoSQL(korva::db::Query& consulta, const QStringList& nomes, bool ativar);
/// The current row's utiliza_integ_api_tessivar is 1.
bool UtilizaIntegracaoApi(const korva::db::Query& consulta);
/// The current row's modo_operacao_integracao (null reads 0).
int ModoOperacaoIntegracao(const korva::db::Query& consulta);
/// verdadeiro when the condition converts to true (a number when non-zero), else falso.
QVariant IIF(const QVariant& condicao, const QVariant& verdadeiro, const QVariant& falso);
/// Reads and deletes the host's "*BDE*" session rows; returns "NAME=value" lines joined with "\n".
QString LeParametrosSessao();
