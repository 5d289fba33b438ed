// Text work of the list and filter windows: the title-click sort and the filter's WHERE lines.
#include "framework/C_FiltroCriterios.h"
#include "framework/C_OrdenacaoSql.h"

#include "platform/db/FormatSettings.h"

#include <QTest>

using namespace korva::framework;

// Checks functions that only handle text, so no database or window is needed. A statement is a
// list of lines in which two marker lines set off the condition and the sort from the base query;
// one group of tests replaces the sort, one splits the statement at the markers, and one turns
// filter criteria into WHERE lines plus a separate list of parameter values. The data tables give
// input and expected lines side by side. RegraWhere is registered as a metatype because it travels
// through those tables as a column.
Q_DECLARE_METATYPE(RegraWhere)

namespace {

// Short names for the library's own marker lines, so the expected lists follow the constants if
// their text changes.
const QString W = MarcadorWhere;
const QString O = MarcadorOrderBy;

// Passed to montaCondicoes to tell it the type of a field. Only DATA has its text parsed as a
// date; names not listed here, such as A or B, count as text.
TipoValor porNome(const QString& campo) {
    if (campo == QLatin1String("DATA"))
        return TipoValor::Data;
    if (campo == QLatin1String("VALOR"))
        return TipoValor::ComoEscrito;
    return TipoValor::Texto;
}

// Takes day, month, year, the order in which the filter's dates are typed. The result is a date
// and time at midnight, the form in which the filter delivers its date values.
QVariant data(int d, int m, int a) {
    return QDateTime(QDate(a, m, d), QTime(0, 0));
}

} // namespace

class TstFrameworkSql : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs each slot with the one of the same name ending in _data, so both must be
    // renamed together.
    void ordenacao_data();
    void ordenacao();
    void ordenacaoDuasVezesTrocaSoAOrdem();
    void separa_data();
    void separa();
    void condicoes_data();
    void condicoes();
    void conectoresEmSequencia();
    void dataInvalida_data();
    void dataInvalida();
};

void TstFrameworkSql::ordenacao_data() {
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<RegraWhere>("regra");
    QTest::addColumn<QStringList>("esperado");
    // Without a second argument linhaOrderBy ends the line at the quoted name, with no ASC or
    // DESC.
    const QString ordem = QStringLiteral("ORDER BY \"NOME\"");
    const QStringList semMarcas{"SELECT * FROM T"};
    QTest::newRow("lista sem marcas")
        << semMarcas << RegraWhere::SeAusente << (semMarcas + QStringList{W, O, ordem});
    QTest::newRow("detalhe sem marcas")
        << semMarcas << RegraWhere::SemOrderBy << (semMarcas + QStringList{W, O, ordem});
    // Both markers are present, so only the line after the sort marker changes, from "ID" to
    // "NOME". Neither rule adds a second WHERE marker here.
    const QStringList comMarcas{"SELECT * FROM (SELECT * FROM T)", W, "WHERE X = 1", O, "ORDER BY \"ID\""};
    QTest::newRow("lista com marcas mantém a condição")
        << comMarcas << RegraWhere::SeAusente
        << QStringList{"SELECT * FROM (SELECT * FROM T)", W, "WHERE X = 1", O, ordem};
    QTest::newRow("detalhe com marcas mantém a condição")
        << comMarcas << RegraWhere::SemOrderBy
        << QStringList{"SELECT * FROM (SELECT * FROM T)", W, "WHERE X = 1", O, ordem};
    // Only a WHERE marker: the list form knows it is there, the detail form adds another.
    const QStringList soWhere{"SELECT * FROM T", W, "WHERE X = 1"};
    QTest::newRow("lista só com WHERE")
        << soWhere << RegraWhere::SeAusente << (soWhere + QStringList{O, ordem});
    // Three lines become six, with the WHERE marker in twice; under SeAusente the same input grows
    // to five.
    QTest::newRow("detalhe só com WHERE")
        << soWhere << RegraWhere::SemOrderBy << (soWhere + QStringList{W, O, ordem});
    // A marker on the first line is not a sort to replace.
    const QStringList ordemNaPrimeira{O + " SELECT * FROM T"};
    QTest::newRow("ORDER BY na primeira linha")
        << ordemNaPrimeira << RegraWhere::SeAusente << (ordemNaPrimeira + QStringList{W, O, ordem});
}

void TstFrameworkSql::ordenacao() {
    QFETCH(QStringList, sql);
    QFETCH(RegraWhere, regra);
    QFETCH(QStringList, esperado);
    // Changes the list in place; sql is this row's own copy, so the table is untouched.
    substituiOrdenacao(sql, linhaOrderBy(QStringLiteral("NOME")), regra);
    QCOMPARE(sql, esperado);
}

// Sorting again must not pile up markers: the second call finds those of the first and replaces
// just the line after the sort marker. It also shows that a quote inside a name is doubled, A"B
// becoming "A""B".
void TstFrameworkSql::ordenacaoDuasVezesTrocaSoAOrdem() {
    QStringList sql{"SELECT * FROM T"};
    substituiOrdenacao(sql, linhaOrderBy(QStringLiteral("NOME")), RegraWhere::SeAusente);
    substituiOrdenacao(sql, linhaOrderBy(QStringLiteral("A\"B"), QStringLiteral("DESC")),
                       RegraWhere::SeAusente);
    QCOMPARE(sql, (QStringList{"SELECT * FROM T", W, O, "ORDER BY \"A\"\"B\" DESC"}));
}

void TstFrameworkSql::separa_data() {
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QStringList>("base");
    QTest::addColumn<QStringList>("ordem");
    QTest::newRow("sem marcas") << QStringList{"SELECT 1", "FROM T"} << QStringList{"SELECT 1", "FROM T"}
                                << QStringList{};
    // Of six lines, the first is the base and the last two are the sort; the WHERE marker and its
    // two condition lines land in neither part.
    QTest::newRow("condição e ordem")
        << QStringList{"SELECT 1", W, "WHERE A = 1", "AND B = 2", O, "ORDER BY \"A\""}
        << QStringList{"SELECT 1"} << QStringList{O, "ORDER BY \"A\""};
    // With no WHERE marker, the base ends at the sort marker instead.
    QTest::newRow("só ordem") << QStringList{"SELECT 1", O, "ORDER BY 1"} << QStringList{"SELECT 1"}
                              << QStringList{O, "ORDER BY 1"};
    // The cut is at the second WHERE marker, so the first one and "SELECT 2" remain in the base,
    // as a nested query needs.
    QTest::newRow("marcas repetidas: vale a última")
        << QStringList{"SELECT 1", W, "SELECT 2", W, "WHERE X", O, "ORDER BY 1"}
        << QStringList{"SELECT 1", W, "SELECT 2"} << QStringList{O, "ORDER BY 1"};
}

void TstFrameworkSql::separa() {
    QFETCH(QStringList, sql);
    const PartesSql partes = separaSql(sql);
    QTEST(partes.base, "base");
    QTEST(partes.ordem, "ordem");
}

void TstFrameworkSql::condicoes_data() {
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("operador");
    QTest::addColumn<QString>("valor1");
    QTest::addColumn<QString>("valor2");
    QTest::addColumn<QString>("linha");
    QTest::addColumn<QVariantList>("valores");
    // Parameters are numbered from 1 in the order in which values are used.
    const QString p1 = QStringLiteral(":FILTRO_GLOBAL_1");
    const QString p2 = QStringLiteral(":FILTRO_GLOBAL_2");
    const QString p3 = QStringLiteral(":FILTRO_GLOBAL_3");
    const std::pair<const char*, const char*> simples[] = {{"IGUAL", "="}, {"DIFERENTE", "<>"},
                                                           {"MAIOR", ">"}, {"MAIOR IGUAL", ">="},
                                                           {"MENOR", "<"}, {"MENOR IGUAL", "<="}};
    // The blanks around " ab " are trimmed from the value. MAIOR IGUAL, for example, gives "NOME"
    // >= :FILTRO_GLOBAL_1 with the value "ab".
    for (const auto& [op, sinal] : simples)
        QTest::newRow(op) << "NOME" << op << " ab "
                          << "" << QString("  \"NOME\" %1 %2").arg(sinal, p1) << QVariantList{"ab"};
    // The wildcard goes into the value and not into the SQL, so the three LIKE operators share the
    // same line and differ only in "ab%", "%ab" and "%ab%".
    QTest::newRow("INICIADO") << "NOME"
                              << "INICIADO"
                              << "ab"
                              << ""
                              << "  \"NOME\" LIKE " + p1 << QVariantList{"ab%"};
    QTest::newRow("FINALIZADO") << "NOME"
                                << "FINALIZADO"
                                << "ab"
                                << ""
                                << "  \"NOME\" LIKE " + p1 << QVariantList{"%ab"};
    QTest::newRow("CONTENDO") << "NOME"
                              << "CONTENDO"
                              << "ab"
                              << ""
                              << "  \"NOME\" LIKE " + p1 << QVariantList{"%ab%"};
    // The line holds only the parameter, so quotes in the typed text need no doubling and reach
    // the value unchanged.
    QTest::newRow("aspas ficam no valor") << "NOME"
                                          << "IGUAL"
                                          << "x' OR '1'='1"
                                          << ""
                                          << "  \"NOME\" = " + p1 << QVariantList{"x' OR '1'='1"};
    // One criterion uses two parameters here, and the blanks around the second date are trimmed
    // too. 29 February exists because 2024 is a leap year.
    QTest::newRow("ENTRE datas") << "DATA"
                                 << "ENTRE"
                                 << "01/02/2024"
                                 << " 29/02/2024 " << QString("  \"DATA\" BETWEEN %1 AND %2").arg(p1, p2)
                                 << QVariantList{data(1, 2, 2024), data(29, 2, 2024)};
    // The text is split at the commas, one parameter for each piece. Outer blanks and single
    // quotes go, but the blank inside 'c d' stays.
    QTest::newRow("DENTRO com aspas")
        << "NOME"
        << "DENTRO"
        << "'a', b ,'c d'"
        << "" << QString("  \"NOME\" IN (%1, %2, %3)").arg(p1, p2, p3) << QVariantList{"a", "b", "c d"};
    // The pieces are expected as the strings "1" and "2", not converted to numbers.
    QTest::newRow("DENTRO números como escritos")
        << "VALOR"
        << "DENTRO"
        << "1,2"
        << "" << QString("  \"VALOR\" IN (%1, %2)").arg(p1, p2) << QVariantList{"1", "2"};
    // IS NULL takes no parameter, so the typed value is dropped and the list of values is empty.
    QTest::newRow("NULO sem valor") << "NOME"
                                    << "NULO"
                                    << "ignorado"
                                    << ""
                                    << "  \"NOME\" IS NULL" << QVariantList{};
    // Day and month may have a single digit: 5/3/2023 is 5 March.
    QTest::newRow("data como data") << "DATA"
                                    << "MAIOR"
                                    << "5/3/2023"
                                    << ""
                                    << "  \"DATA\" > " + p1 << QVariantList{data(5, 3, 2023)};
    QTest::newRow("operador desconhecido fica sem condição") << "NOME"
                                                             << "PARECIDO"
                                                             << "x"
                                                             << ""
                                                             << "  \"NOME\" " << QVariantList{};
}

void TstFrameworkSql::condicoes() {
    QFETCH(QString, campo);
    QFETCH(QString, operador);
    QFETCH(QString, valor1);
    QFETCH(QString, valor2);
    QFETCH(QString, linha);
    QFETCH(QVariantList, valores);
    const Condicoes c = montaCondicoes({{"E", campo, operador, valor1, valor2}}, porNome);
    // One criterion gives exactly three lines. Its connector "E" doesn't appear, because nothing
    // comes before it to be joined.
    QCOMPARE(c.linhas, (QStringList{W, "WHERE ", linha}));
    QVariantList obtidos;
    for (std::size_t i = 0; i < c.valores.size(); ++i) {
        // The name is stored without the colon that it has in the SQL line.
        QCOMPARE(c.valores[i].first, QStringLiteral("FILTRO_GLOBAL_%1").arg(i + 1));
        obtidos.append(c.valores[i].second);
    }
    QCOMPARE(obtidos, valores);
}

void TstFrameworkSql::conectoresEmSequencia() {
    const Condicoes c = montaCondicoes({{"OU", "A", "IGUAL", "1", ""},
                                        {"OU", "B", "IGUAL", "2", ""},
                                        {"E", "C", "NULO", "", ""},
                                        {"", "D", "IGUAL", "3", ""}},
                                       porNome);
    // A connector joins its own criterion to the one before, so the first OU vanishes and the
    // second becomes OR. The IS NULL line uses up no number, which is why D gets parameter 3.
    QCOMPARE(c.linhas, (QStringList{W, "WHERE ", "  \"A\" = :FILTRO_GLOBAL_1", "OR  \"B\" = :FILTRO_GLOBAL_2",
                                    "AND  \"C\" IS NULL", "  \"D\" = :FILTRO_GLOBAL_3"}));
    // Without criteria there is not even a marker or a WHERE, so nothing is added to the
    // statement.
    QVERIFY(montaCondicoes({}, porNome).linhas.isEmpty());
}

void TstFrameworkSql::dataInvalida_data() {
    QTest::addColumn<QString>("operador");
    QTest::addColumn<QString>("valor1");
    QTest::addColumn<QString>("valor2");
    QTest::newRow("ano de dois dígitos") << "IGUAL"
                                         << "01/02/24"
                                         << "";
    QTest::newRow("dia inexistente") << "IGUAL"
                                     << "30/02/2024"
                                     << "";
    // The first date is valid, so this row shows that the second is checked as well.
    QTest::newRow("segunda data do ENTRE") << "ENTRE"
                                           << "01/02/2024"
                                           << "amanhã";
    // The same date is accepted by ENTRE; what fails here is the date joined to its wildcard,
    // which no longer reads as a date.
    QTest::newRow("INICIADO com %") << "INICIADO"
                                    << "01/02/2024"
                                    << "";
    QTest::newRow("FINALIZADO com %") << "FINALIZADO"
                                      << "01/02/2024"
                                      << "";
    QTest::newRow("CONTENDO com %") << "CONTENDO"
                                    << "01/02/2024"
                                    << "";
    // An empty value on a date field is an error, not a criterion to skip.
    QTest::newRow("vazio") << "MENOR"
                           << ""
                           << "";
    QTest::newRow("com hora") << "IGUAL"
                              << "01/02/2024 10:00"
                              << "";
}

void TstFrameworkSql::dataInvalida() {
    QFETCH(QString, operador);
    QFETCH(QString, valor1);
    QFETCH(QString, valor2);
    // The field must be DATA, since only that name makes porNome ask for a date. Another type of
    // exception would fail the test.
    QVERIFY_THROWS_EXCEPTION(DataInvalida,
                             montaCondicoes({{"E", "DATA", operador, valor1, valor2}}, porNome));
}

QTEST_GUILESS_MAIN(TstFrameworkSql)
#include "tst_framework_sql.moc"
