// Statement rewriting of the search dialogs, without a window.
#include "framework/C_PesquisaGlobalSql.h"

#include <QTest>

using namespace korva::pesquisa;

class TstPesquisaSql : public QObject {
    Q_OBJECT
private slots:
    void condicao_data();
    void condicao();
    void buscaSubstituiCondicaoEMantemOrdem();
    void ordenacaoSubstituiOrdemEMantemCondicao();
    void marcadorAusente();
    void padrao_data();
    void padrao();
    void alterna_data();
    void alterna();
    void alternaTresCliques();
};

void TstPesquisaSql::condicao_data() {
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("operador");
    QTest::addColumn<int>("modo");
    QTest::addColumn<QString>("palavra");
    QTest::addColumn<QString>("linha");
    QTest::addColumn<QString>("valor");
    const auto m = int(ModoCaixa::Maiusculas), n = int(ModoCaixa::Minusculas), i = int(ModoCaixa::Identico);
    QTest::newRow("contendo") << "NOME"
                              << "Contendo" << m << " ab "
                              << "WHERE UPPER(\"NOME\") LIKE :PalavraPesquisa"
                              << "%AB%";
    QTest::newRow("iniciado") << "NOME"
                              << "Iniciado" << n << "AbC"
                              << "WHERE LOWER(\"NOME\") LIKE :PalavraPesquisa"
                              << "abc%";
    QTest::newRow("finalizado") << "NOME"
                                << "Finalizado" << i << "AbC"
                                << "WHERE \"NOME\" LIKE :PalavraPesquisa"
                                << "%AbC";
    for (const char* op : {"=", "<", "<=", ">", ">=", "<>"})
        QTest::newRow(op) << "ID" << op << i << " 7 " << QString("WHERE \"ID\" %1 :PalavraPesquisa").arg(op)
                          << "7";
    QTest::newRow("aspas e porcento ficam no valor") << "NOME"
                                                     << "Contendo" << i << "O'Brien\" 50%; --"
                                                     << "WHERE \"NOME\" LIKE :PalavraPesquisa"
                                                     << "%O'Brien\" 50%; --%";
    QTest::newRow("aspas no nome do campo") << "A\"B"
                                            << "=" << i << "x"
                                            << "WHERE \"A\"\"B\" = :PalavraPesquisa"
                                            << "x";
    QTest::newRow("sem operador") << ""
                                  << "" << m << "x"
                                  << "WHERE UPPER(\"\")  :PalavraPesquisa"
                                  << "X";
}

void TstPesquisaSql::condicao() {
    QFETCH(QString, campo);
    QFETCH(QString, operador);
    QFETCH(int, modo);
    QFETCH(QString, palavra);
    const CondicaoPalavra c = condicaoPalavra(campo, operador, ModoCaixa(modo), palavra);
    QTEST(c.linha, "linha");
    QTEST(c.valor, "valor");
}

void TstPesquisaSql::buscaSubstituiCondicaoEMantemOrdem() {
    QStringList sql = {"SELECT * FROM (", "select a from t", ")", MarcadorWhere, MarcadorOrderBy};
    ordenaPor(sql, "A");
    substituiCondicao(sql, "WHERE 1 = 1");
    substituiCondicao(sql, "WHERE 2 = 2");
    const QStringList esperado = {"SELECT * FROM (", "select a from t", ")", MarcadorWhere, "WHERE 2 = 2",
                                  MarcadorOrderBy,   "ORDER BY \"A\""};
    QCOMPARE(sql, esperado);
}

void TstPesquisaSql::ordenacaoSubstituiOrdemEMantemCondicao() {
    QStringList sql = {"SELECT * FROM (", "x", ")", MarcadorWhere, "WHERE c", MarcadorOrderBy,
                       "ORDER BY \"B\""};
    ordenaPor(sql, "A");
    const QStringList esperado = {"SELECT * FROM (", "x", ")", MarcadorWhere, "WHERE c", MarcadorOrderBy,
                                  "ORDER BY \"A\""};
    QCOMPARE(sql, esperado);
}

void TstPesquisaSql::marcadorAusente() {
    QStringList sql = {"select 1 from dual"};
    QVERIFY_THROWS_EXCEPTION(std::exception, substituiCondicao(sql, "WHERE 1 = 1"));
    QVERIFY_THROWS_EXCEPTION(std::exception, ordenaPor(sql, "A"));
    QCOMPARE(sql, QStringList{"select 1 from dual"});
}

void TstPesquisaSql::padrao_data() {
    QTest::addColumn<int>("modo");
    QTest::addColumn<QString>("palavra");
    QTest::addColumn<QString>("padrao");
    QTest::newRow("conteudo") << int(ModoPadrao::Conteudo) << " boi "
                              << "%BOI%";
    QTest::newRow("iniciado") << int(ModoPadrao::IniciadoPor) << "boi"
                              << "BOI%";
    QTest::newRow("finalizado") << int(ModoPadrao::FinalizadoPor) << "boi"
                                << "%BOI";
    QTest::newRow("vazio") << int(ModoPadrao::Conteudo) << ""
                           << "%%";
}

void TstPesquisaSql::padrao() {
    QFETCH(int, modo);
    QFETCH(QString, palavra);
    QTEST(padraoPalavra(palavra, ModoPadrao(modo)), "padrao");
}

void TstPesquisaSql::alterna_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("novo");
    QTest::newRow("sem where nem order") << "select * from t\n"
                                         << "NOME"
                                         << "select * from t\n order by \"NOME\" ASC /* ORDER ASC */";
    QTest::newRow("so where") << "select * from t\nwhere upper(nome) like :WordSearch\n"
                              << "NOME"
                              << "select * from t\n where upper(nome) like :WordSearch order by \"NOME\" ASC "
                                 "/* ORDER ASC */";
    QTest::newRow("so order") << "select * from t\norder by codigo\n"
                              << "NOME"
                              << "select * from t\n order by \"NOME\" ASC /* ORDER ASC */";
    QTest::newRow("where e order")
        << "select * from t where a like :WordSearch order by \"NOME\" ASC /* ORDER ASC */"
        << "NOME"
        << "select * from t  where a like :WordSearch order by \"NOME\" DESC /* ORDER DESC */";
    QTest::newRow("outro campo comeca ascendente")
        << "select * from t where a = 1 order by \"NOME\" DESC /* ORDER DESC */"
        << "CODIGO"
        << "select * from t  where a = 1 order by \"CODIGO\" ASC /* ORDER ASC */";
    QTest::newRow("ordenado pelo campo sem direcao perde a ordem") << "select * from t order by \"NOME\"\n"
                                                                   << "NOME"
                                                                   << "select * from t ";
    QTest::newRow("maiusculas") << "SELECT * FROM T WHERE X = 1\r\n"
                                << "NOME"
                                << "SELECT * FROM T  where X = 1 order by \"NOME\" ASC /* ORDER ASC */";
}

void TstPesquisaSql::alterna() {
    QFETCH(QString, texto);
    QFETCH(QString, campo);
    QTEST(alternaOrdenacao(texto, campo), "novo");
}

void TstPesquisaSql::alternaTresCliques() {
    QString texto = "select * from t where nome like :WordSearch\n";
    QStringList direcoes;
    for (int i = 0; i < 3; ++i) {
        texto = alternaOrdenacao(texto, "NOME");
        direcoes << (texto.endsWith("DESC /* ORDER DESC */") ? "DESC" : "ASC");
        QCOMPARE(texto.count("where"), 1);
        QCOMPARE(texto.count("order by"), 1);
    }
    QCOMPARE(direcoes, (QStringList{"ASC", "DESC", "ASC"}));
}

QTEST_GUILESS_MAIN(TstPesquisaSql)
#include "tst_pesquisa_sql.moc"
