/*
 * Builds and edits the text of search statements. condicaoPalavra makes a WHERE line and the value
 * to bind to it, substituiCondicao puts such a line between the two markers, and ordenaPor
 * replaces the sort after the second one. The markers stay in the text, so searches and sorts can
 * follow one another in either order. padraoPalavra and alternaOrdenacao need no markers; the
 * latter finds its clauses by keyword.
 */
#include "framework/C_PesquisaGlobalSql.h"

#include "platform/app/Error.h"

namespace korva::pesquisa {

namespace {

using framework::campoEntreAspas;

// The last occurrence counts, so marker text inside the caller's select, which stands earlier, is
// not taken for the real one.
int linhaDoMarcador(const QStringList& sql, const QString& marcador) {
    const int linha = framework::ultimaLinhaCom(sql, marcador);
    if (linha < 0)
        throw Error(QStringLiteral("Marcador \"%1\" ausente no comando de pesquisa.").arg(marcador));
    return linha;
}

// The operator becomes part of the statement text, so only listed ones pass. The three word
// operators share LIKE and differ in where valorParaOperador puts the %.
QString operadorSql(const QString& operador) {
    if (operador == OpContendo || operador == OpIniciado || operador == OpFinalizado)
        return QStringLiteral("LIKE");
    static const QStringList comparacoes = {"=", "<", "<=", ">", ">=", "<>"};
    return comparacoes.contains(operador) ? operador : QString();
}

QString valorParaOperador(const QString& operador, const QString& palavra) {
    if (operador == OpContendo)
        return '%' + palavra + '%';
    if (operador == OpIniciado)
        return palavra + '%';
    if (operador == OpFinalizado)
        return '%' + palavra;
    return palavra;
}

// The text without its final line break.
QString semQuebraFinal(const QString& texto) {
    // The two-character break is tested first: it also ends in a line feed, and the other test
    // would leave its carriage return behind.
    if (texto.endsWith(QStringLiteral("\r\n")))
        return texto.chopped(2);
    if (texto.endsWith('\n'))
        return texto.chopped(1);
    return texto;
}

} // namespace

// Column and word are folded to the same case, so they compare without regard to it. Field NOME,
// "Iniciado", Maiusculas and the word " ana " give UPPER of the quoted NOME, LIKE
// :PalavraPesquisa, with "ANA%" as the value.
CondicaoPalavra condicaoPalavra(const QString& campo, const QString& operador, ModoCaixa modo,
                                const QString& palavra) {
    QString coluna = campoEntreAspas(campo);
    QString valor = palavra.trimmed();
    switch (modo) {
    case ModoCaixa::Maiusculas:
        coluna = QStringLiteral("UPPER(%1)").arg(coluna);
        valor = valor.toUpper();
        break;
    case ModoCaixa::Minusculas:
        coluna = QStringLiteral("LOWER(%1)").arg(coluna);
        valor = valor.toLower();
        break;
    case ModoCaixa::Identico:
        break;
    }
    return {QStringLiteral("WHERE %1 %2 :%3").arg(coluna, operadorSql(operador), ParametroPalavra),
            valorParaOperador(operador, valor)};
}

void substituiCondicao(QStringList& sql, const QString& linhaCondicao) {
    const int onde = linhaDoMarcador(sql, MarcadorWhere);
    // Both markers are looked up before anything changes, so a missing one leaves the list
    // untouched. With markers at 3 and 5, entries 3 and 4 go; the condition and then the marker
    // are inserted at 3, which leaves the marker at 3, the condition at 4 and ORDER BY at 5.
    const int ordem = linhaDoMarcador(sql, MarcadorOrderBy);
    if (ordem > onde)
        sql.remove(onde, ordem - onde);
    sql.insert(onde, linhaCondicao);
    sql.insert(onde, MarcadorWhere);
}

void ordenaPor(QStringList& sql, const QString& campo) {
    // Called only for its exception when the marker is missing; the index is not needed.
    linhaDoMarcador(sql, MarcadorOrderBy);
    framework::substituiOrdenacao(sql, framework::linhaOrderBy(campo), framework::RegraWhere::SeAusente);
}

QString padraoPalavra(const QString& palavra, ModoPadrao modo) {
    const QString p = palavra.toUpper().trimmed();
    switch (modo) {
    case ModoPadrao::Conteudo:
        return '%' + p + '%';
    case ModoPadrao::IniciadoPor:
        return p + '%';
    case ModoPadrao::FinalizadoPor:
        return '%' + p;
    }
    return p;
}

QString alternaOrdenacao(const QString& texto, const QString& campo) {
    static const QString ascendente = QStringLiteral(" ASC /* ORDER ASC */");
    static const QString descendente = QStringLiteral(" DESC /* ORDER DESC */");
    const QString minusculo = texto.toLower();
    const qsizetype onde = minusculo.indexOf(QStringLiteral("where"));
    const qsizetype ordem = minusculo.indexOf(QStringLiteral("order by"));

    QString base = texto;
    QString condicao;
    QString ordenacao;
    if (onde >= 0) {
        base = texto.left(onde);
        // The 6 skips "where" and the character after it. In "select * from T where A = 1 order by
        // B" the keywords start at 16 and 28, so 6 characters, "A = 1 ", are taken. The floor of 0
        // matters because mid reads a count of -1 as the whole rest.
        condicao = ordem >= 0 ? texto.mid(onde + 6, qMax<qsizetype>(0, ordem - onde - 6))
                              : semQuebraFinal(texto.mid(onde + 6));
    } else if (ordem >= 0) {
        base = texto.left(ordem);
    }
    if (ordem >= 0)
        ordenacao = semQuebraFinal(texto.mid(ordem + 9));

    QString novo = base;
    if (!condicao.trimmed().isEmpty())
        novo += QStringLiteral(" where ") + condicao.trimmed();

    const QString coluna = campoEntreAspas(campo);
    // The match includes the trailing SQL comment, so a sort written here earlier is recognised,
    // while a plain ASC without it is not. Repeated clicks on one field thus go ascending,
    // descending, ascending.
    const bool jaAscendente = texto.contains(QStringLiteral(" order by ") + coluna + ascendente);
    if (ordenacao != coluna)
        novo += QStringLiteral(" order by ") + coluna + (jaAscendente ? descendente : ascendente);
    return novo;
}

} // namespace korva::pesquisa
