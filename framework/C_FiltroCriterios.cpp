/*
 * Turns criteria rows into SQL condition lines and a list of parameter values. montaCondicoes
 * feeds each row to a Montagem, which asks tipoDe for the column's kind, picks the SQL form by
 * operator and writes a placeholder where the value belongs. Values of date columns pass through
 * leData, and a text it refuses stops the whole build with DataInvalida. Whether the resulting SQL
 * is valid is left for the caller to test.
 */
#include "framework/C_FiltroCriterios.h"

#include "framework/C_OrdenacaoSql.h"

#include "platform/db/FormatSettings.h"

#include <QDate>
#include <QDateTime>

namespace korva::framework {

namespace {

// Names that no list query of the system uses for its own parameters.
QString nomeParametro(std::size_t n) {
    return QStringLiteral("FILTRO_GLOBAL_%1").arg(n);
}

// An unknown or empty connector gives an empty text, which leaves two conditions side by side
// without AND or OR.
QString conectorSql(const QString& conector) {
    const QString c = conector.trimmed();
    if (c == QLatin1String("E"))
        return QStringLiteral("AND");
    if (c == QLatin1String("OU"))
        return QStringLiteral("OR");
    return {};
}

// A value of a DENTRO list may be written between single quotes, as in SQL.
QString semAspasSimples(const QString& elemento) {
    // The length test keeps a lone quote from counting as both the opening and the closing one. A
    // text quoted on one side only is returned as it came.
    if (elemento.size() >= 2 && elemento.startsWith(QLatin1Char('\'')) &&
        elemento.endsWith(QLatin1Char('\'')))
        return elemento.mid(1, elemento.size() - 2);
    return elemento;
}

// Keeps a reference to the function it is given, so that function must outlive the object. m_tipo
// belongs to the row being added and is set before any of its values is converted. resultado()
// moves the lines and values out, so it is called once, at the end.
class Montagem {
public:
    Montagem(const std::function<TipoValor(const QString&)>& tipoDe) : m_tipoDe(tipoDe) {}

    // Example: a first row with one value, then OU, ENTRE, 5 and 9 gives a second line of OR, the
    // column and BETWEEN :FILTRO_GLOBAL_2 AND :FILTRO_GLOBAL_3. CONTENDO with ana binds %ana%.
    // NULO binds nothing, and valor2 is read for ENTRE alone.
    void adiciona(const Criterio& c, bool primeiro) {
        m_tipo = m_tipoDe(c.campo.trimmed());
        const QString op = c.operador.trimmed();
        const QString v1 = c.valor1.trimmed();
        QString condicao;
        if (op == QLatin1String("IGUAL"))
            condicao = QStringLiteral("= ") + valor(v1);
        else if (op == QLatin1String("DIFERENTE"))
            condicao = QStringLiteral("<> ") + valor(v1);
        else if (op == QLatin1String("MAIOR"))
            condicao = QStringLiteral("> ") + valor(v1);
        else if (op == QLatin1String("MAIOR IGUAL"))
            condicao = QStringLiteral(">= ") + valor(v1);
        else if (op == QLatin1String("MENOR"))
            condicao = QStringLiteral("< ") + valor(v1);
        else if (op == QLatin1String("MENOR IGUAL"))
            condicao = QStringLiteral("<= ") + valor(v1);
        else if (op == QLatin1String("INICIADO"))
            condicao = QStringLiteral("LIKE ") + valor(v1 + QLatin1Char('%'));
        else if (op == QLatin1String("FINALIZADO"))
            condicao = QStringLiteral("LIKE ") + valor(QLatin1Char('%') + v1);
        else if (op == QLatin1String("CONTENDO"))
            condicao = QStringLiteral("LIKE ") + valor(QLatin1Char('%') + v1 + QLatin1Char('%'));
        else if (op == QLatin1String("ENTRE")) {
            const QString de = valor(v1); // the first value's parameter comes first
            condicao = QStringLiteral("BETWEEN ") + de + QStringLiteral(" AND ") + valor(c.valor2.trimmed());
        } else if (op == QLatin1String("DENTRO"))
            condicao = QStringLiteral("IN (") + lista(v1) + QLatin1Char(')');
        else if (op == QLatin1String("NULO"))
            condicao = QStringLiteral("IS NULL");
        // An unknown operator leaves the condition empty: the trial run rejects the statement.
        const QString conector = primeiro ? QString() : conectorSql(c.conector);
        m_resultado.linhas.append(conector + QStringLiteral("  ") + campoEntreAspas(c.campo.trimmed()) +
                                  QLatin1Char(' ') + condicao);
    }

    Condicoes resultado() && { return std::move(m_resultado); }

private:
    // The number is the count of stored values plus one, so names stay unique across rows and the
    // value list follows the order of the placeholders.
    QString valor(const QString& texto) {
        const QString nome = nomeParametro(m_resultado.valores.size() + 1);
        m_resultado.valores.emplace_back(nome, convertido(texto));
        return QLatin1Char(':') + nome;
    }

    // The text 'SP', RJ gives two placeholders bound to SP and RJ. An empty text still splits into
    // one empty element, so the IN list has at least one placeholder.
    QString lista(const QString& texto) {
        QStringList marcadores;
        for (const QString& elemento : texto.split(QLatin1Char(',')))
            marcadores.append(valor(semAspasSimples(elemento.trimmed())));
        return marcadores.join(QStringLiteral(", "));
    }

    // On a date column the % added for INICIADO, FINALIZADO and CONTENDO is no digit, so these
    // operators end in DataInvalida there, as does an empty value. A valid date is bound as
    // midnight of that day.
    QVariant convertido(const QString& texto) const {
        if (m_tipo != TipoValor::Data)
            return texto;
        const std::optional<QDate> data = leData(texto);
        if (!data)
            throw DataInvalida(texto);
        return QDateTime(*data, QTime(0, 0));
    }

    const std::function<TipoValor(const QString&)>& m_tipoDe;
    TipoValor m_tipo = TipoValor::Texto;
    Condicoes m_resultado;
};

} // namespace

// Montagem::adiciona compares these names literally, and the dialog does so for NULO and ENTRE, so
// a changed or added name has to be changed there too.
QStringList operadoresFiltro() {
    return {QStringLiteral("CONTENDO"), QStringLiteral("DENTRO"),      QStringLiteral("DIFERENTE"),
            QStringLiteral("ENTRE"),    QStringLiteral("FINALIZADO"),  QStringLiteral("IGUAL"),
            QStringLiteral("INICIADO"), QStringLiteral("MAIOR"),       QStringLiteral("MAIOR IGUAL"),
            QStringLiteral("MENOR"),    QStringLiteral("MENOR IGUAL"), QStringLiteral("NULO")};
}

DataInvalida::DataInvalida(const QString& valor) : std::runtime_error("invalid date"), m_valor(valor) {}

// With / as separator, 5/3/2024 gives 5 March 2024; 5/3/24 fails on the year's length and
// 31/02/2024 on isValid.
std::optional<QDate> leData(const QString& texto) {
    const QStringList partes = texto.split(korva::db::FormatSettings::dateSeparator());
    if (partes.size() != 3 || partes[2].size() != 4)
        return std::nullopt;
    int numeros[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = !partes[i].isEmpty() && partes[i].size() <= (i == 2 ? 4 : 2);
        // Checked digit by digit because toInt would also accept a sign, as in +5.
        for (QChar ch : partes[i])
            ok = ok && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
        if (!ok)
            return std::nullopt;
        numeros[i] = partes[i].toInt();
    }
    const QDate data(numeros[2], numeros[1], numeros[0]);
    if (!data.isValid())
        return std::nullopt;
    return data;
}

// The first row's connector is ignored. No parentheses are added between rows, so SQL binds AND
// before OR: a OU b E c reads as a OR (b AND c).
Condicoes montaCondicoes(const std::vector<Criterio>& criterios,
                         const std::function<TipoValor(const QString& campo)>& tipoDe) {
    Montagem montagem(tipoDe);
    for (std::size_t i = 0; i < criterios.size(); ++i)
        montagem.adiciona(criterios[i], i == 0);
    Condicoes condicoes = std::move(montagem).resultado();
    // criterioAceito removes exactly these two leading entries with mid(2), so a change in their
    // number must be made in both places.
    if (!condicoes.linhas.isEmpty())
        condicoes.linhas = QStringList{MarcadorWhere, QStringLiteral("WHERE ")} + condicoes.linhas;
    return condicoes;
}

} // namespace korva::framework
