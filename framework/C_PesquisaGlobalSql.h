#pragma once
// Statement rewriting shared by the search dialogs: the word-search condition between the marker
// lines, the title-click sort, and the toggling sort of the plain-text search dialog. Pure text work,
// so it is tested without a window.

#include <QString>
#include <QStringList>

#include "framework/C_OrdenacaoSql.h"

namespace korva::pesquisa {

using framework::MarcadorOrderBy;
using framework::MarcadorWhere;

/// Name of the bound parameter that carries the typed word.
inline const QString ParametroPalavra = QStringLiteral("PalavraPesquisa");

/// Case modes of the word search, in the order of the dialogs' radio buttons.
enum class ModoCaixa { Maiusculas, Minusculas, Identico };

/// Operators of the word search, as listed in the operator combos.
inline const QString OpContendo = QStringLiteral("Contendo");
inline const QString OpIniciado = QStringLiteral("Iniciado");
inline const QString OpFinalizado = QStringLiteral("Finalizado");

/// One WHERE line and the value to bind to ParametroPalavra.
struct CondicaoPalavra {
    QString linha;
    QString valor;
};

/// The word-search condition on `campo` for the operator text of the combo and the case mode.
/// The word never enters the statement text; an unknown operator text yields an empty operator,
/// which the database rejects.
CondicaoPalavra condicaoPalavra(const QString& campo, const QString& operador, ModoCaixa modo,
                                const QString& palavra);

/// Replaces the lines from the last WHERE marker up to the last ORDER BY marker by the marker and
/// `linhaCondicao`. Throws korva::Error when a marker is missing.
void substituiCondicao(QStringList& sql, const QString& linhaCondicao);

/// Replaces the last ORDER BY marker and everything after it by the marker and an ascending sort on
/// `campo`. Throws korva::Error when the marker is missing.
void ordenaPor(QStringList& sql, const QString& campo);

/// Search modes of the plain-text dialog's radio buttons.
enum class ModoPadrao { Conteudo, IniciadoPor, FinalizadoPor };

/// The LIKE pattern of the plain-text dialog: the word upper-cased and trimmed, with % around it
/// as the mode asks.
QString padraoPalavra(const QString& palavra, ModoPadrao modo);

/// The plain-text dialog's title click: `texto` rewritten to sort by `campo`, ascending, or
/// descending when it already sorts ascending by that field; sorting by exactly the bare quoted
/// field drops the sort.
QString alternaOrdenacao(const QString& texto, const QString& campo);

} // namespace korva::pesquisa
