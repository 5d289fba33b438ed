// Values a user types into the filter builder and the search dialogs: whatever they hold, the SQL
// built from them names only columns, operators and bind parameters; every typed value stays a bound
// parameter and never enters the statement text.
#include "framework/C_FiltroCriterios.h"
#include "framework/C_PesquisaGlobalSql.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace korva::framework;
using namespace korva::pesquisa;

namespace {

const QStringList Campos = {QStringLiteral("NOME"), QStringLiteral("DATA"), QStringLiteral("CODIGO")};

TipoValor tipoDe(const QString& campo) {
    return campo == u"DATA"     ? TipoValor::Data
           : campo == u"CODIGO" ? TipoValor::ComoEscrito
                                : TipoValor::Texto;
}

/// What is left of a line once the column names, bind names, keywords and punctuation are taken out:
/// any text of a value would remain.
QString resto(QString linha) {
    static const QRegularExpression permitido(QStringLiteral(
        R"re(:[A-Za-z_0-9]+|"(NOME|DATA|CODIGO)"|\b(WHERE|AND|OR|NOT|LIKE|BETWEEN|IN|IS|NULL|UPPER|LOWER)\b)re"
        R"re(|/\* Clausula WHERE \*/|[\s=<>(),])re"));
    return linha.remove(permitido);
}

void exige(const QStringList& linhas, const char* onde) {
    for (const QString& linha : linhas)
        if (!resto(linha).isEmpty()) {
            std::fprintf(stderr, "%s: a typed value entered the statement: %s\n", onde, qPrintable(linha));
            std::abort();
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const QStringList operadores = operadoresFiltro();
    const QStringList partes =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).split(u'\x1f');
    std::vector<Criterio> criterios;
    for (qsizetype i = 0; i + 1 < partes.size() && criterios.size() < 16; i += 2) {
        const uint8_t escolha = uint8_t(data[0] + i);
        criterios.push_back({escolha & 1 ? QStringLiteral("OU") : QStringLiteral("E"),
                             Campos[(escolha >> 1) % Campos.size()], operadores[escolha % operadores.size()],
                             partes[i], partes[i + 1]});
    }
    try {
        exige(montaCondicoes(criterios, tipoDe).linhas, "filter builder");
    } catch (const DataInvalida&) {
    }
    const QStringList operadoresPalavra = {OpContendo, OpIniciado, OpFinalizado};
    for (const QString& palavra : partes) {
        const auto modo = ModoCaixa(data[0] % 3);
        const CondicaoPalavra condicao =
            condicaoPalavra(Campos[0], operadoresPalavra[data[0] % 3], modo, palavra);
        exige({condicao.linha}, "word search");
        padraoPalavra(palavra, ModoPadrao(data[0] % 3));
    }
    return 0;
}
