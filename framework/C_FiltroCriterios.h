#pragma once
// The filter builder's criteria turned into WHERE lines with bound values: no value typed by the user
// ever enters the statement text.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace korva::framework {

/// One criteria row: connector ("E", "OU"), column, operator name and its values.
struct Criterio {
    QString conector;
    QString campo;
    QString operador;
    QString valor1;
    QString valor2;
};

/// The operator names offered to the user, sorted.
QStringList operadoresFiltro();

/// How a column's values are bound.
enum class TipoValor {
    Texto,      ///< as text
    Data,       ///< checked as day/month/four-digit year and bound as a date
    ComoEscrito ///< as written (the database converts it)
};

/// A date value that is not day/month/four-digit year.
class DataInvalida : public std::runtime_error {
public:
    explicit DataInvalida(const QString& valor);
    QString valor() const { return m_valor; }

private:
    QString m_valor;
};

/// The WHERE lines of a list of criteria and the values of their parameters, in order.
struct Condicoes {
    QStringList linhas; ///< "/* Clausula WHERE */", "WHERE ", then one line per criterion; empty when none
    std::vector<std::pair<QString, QVariant>> valores;
};

/// Builds the conditions; `tipoDe` tells how a column's values are bound. Throws DataInvalida.
Condicoes montaCondicoes(const std::vector<Criterio>& criterios,
                         const std::function<TipoValor(const QString& campo)>& tipoDe);

/// A date written as day/month/four-digit year with the date separator; nullopt otherwise.
std::optional<QDate> leData(const QString& texto);

} // namespace korva::framework
