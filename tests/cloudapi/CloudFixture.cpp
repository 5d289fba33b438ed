/*
 * Gives a test its own database with a fixed data set, plus a local server that the stored API
 * settings point to. The constructor copies a schema built once per process, opens a connection on
 * the copy, attaches the database object to it and fills the tables in one transaction. exec(),
 * rows() and value() all go through that connection's session, and the log helpers are built on
 * them. The copy must be complete before the connection opens.
 */
#include "CloudFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <stdexcept>

using korva::engine::toDays;

namespace {

// Local midnight of a day in March 2024 as a number of days, so a fraction added to it is a time
// of day: dia(5) + 0.75 is 18:00 on the 5th.
double dia(int day) {
    return toDays(QDate(2024, 3, day).startOfDay());
}

/// The schema is made once per test program and copied for every fixture: far quicker than creating it.
void copySchemaTo(const QString& folder) {
    static QTemporaryDir schema;
    // The comma expression drops the call's result and yields true, which makes the call the
    // initialiser of a static: it runs on first use and not again. The folder is declared before
    // it because the path must exist by then, and it is removed when the program ends.
    static const bool created = (korva::engine::createDatabase(schema.path(), false), true);
    Q_UNUSED(created);
    // Copies the files directly in the folder, not subfolders. QFile::copy() does not overwrite,
    // so a file already present in the target also ends in the exception.
    const QDir source(schema.path());
    for (const QString& file : source.entryList(QDir::Files))
        if (!QFile::copy(source.filePath(file), QDir(folder).filePath(file)))
            throw std::runtime_error(("cannot copy the schema file " + file).toStdString());
}

} // namespace

CloudFixture::CloudFixture() {
    copySchemaTo(m_dir.path());
    m_connection = std::make_unique<korva::engine::Connection>(m_dir.path(), QStringLiteral("ADMIN"));
    m_database.attach(&m_connection->db());
    m_connection->db().transaction(); // one write of the files instead of one per statement
    fill();
    m_connection->db().commit();
}

CloudFixture::~CloudFixture() {
    // Detaching happens before any member is destroyed. Members then go in reverse order of
    // declaration, so the connection is gone before the temporary folder is removed.
    m_database.detach();
}

void CloudFixture::exec(const QString& sql, const QVariantList& params) {
    m_connection->session().exec(sql, params);
}

QList<QVariantList> CloudFixture::rows(const QString& sql, const QVariantList& params) {
    return m_connection->session().select(sql, params);
}

QVariant CloudFixture::value(const QString& sql, const QVariantList& params) {
    // The first column of the first row. No row gives an invalid QVariant, which converts to 0 or
    // an empty string, so a caller that must tell the cases apart should use rows().
    const QList<QVariantList> all = rows(sql, params);
    return all.isEmpty() ? QVariant() : all.first().first();
}

void CloudFixture::setUrl(const QString& url) {
    exec("UPDATE KORVA_MAT.INTEGRACAO_API SET URL = ? WHERE NOME = 'TESSIVARAPI'", {url});
}

// Rows are inserted after the rows they refer to, so keep that order when adding data. Dates are
// bound as parameters, matched to the question marks from left to right across all rows of a
// statement.
void CloudFixture::fill() {
    exec("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC) VALUES (1, 'Frigorífico', "
         "'12.345.678/0001-95')");
    exec("INSERT INTO KORVA_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, DESCRICAO, UTILIZA_INTEG_API_TESSIVAR, "
         "MODO_OPERACAO_INTEGRACAO) VALUES (1, 'Bovinos', 1, 0), (2, 'Suínos', 1, 1), (3, 'Ovinos', 0, 0)");
    exec("INSERT INTO KORVA_PCP.TESSIVARAPI_CONTINGENCIA (ID_TESSIVARAPI_CONTINGENCIA, ID_LINHA_PRODUCAO, "
         "DATA_INICIO, DATA_FIM) VALUES (3, 1, ?, NULL), (5, 1, ?, NULL), (6, 1, ?, ?), (7, 2, ?, ?)",
         {dia(1), dia(2), dia(3), dia(4), dia(1), dia(2)});
    // Five orders but four parameters: order 40 has a literal NULL date.
    exec("INSERT INTO KORVA_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, ID_ORDEM_COMPRA_INTEGRACAO, "
         "ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DATA_ABATE) VALUES (10, 900, 1, 1, ?), (11, NULL, 1, 1, ?), "
         "(20, 920, 2, 1, ?), (30, 930, 3, 1, ?), (40, NULL, 1, 1, NULL)",
         {dia(5), dia(5), dia(6), dia(7)});
    // Lot 100 takes the first three parameters: its date, DATA_FECHAMENTO at 18:00 and
    // DATA_ENCERRAMENTO at 12:00 on day 5. The other four are the dates of lots 101, 200, 300 and
    // 110. Lot 110 is dated day 8 although its order 10 is dated day 5.
    exec("INSERT INTO KORVA_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, DATA, SEQUENCIA, "
         "NUMERO_LOTE, "
         "INTEGRAL, SITUACAO_LOTE, RASTREADO, HABILITADO_UE, QTDE_GRAXA_BOI, QTDE_GRAXA_VACA, "
         "DATA_FECHAMENTO, "
         "USUARIO_FECHAMENTO, DATA_ENCERRAMENTO, USUARIO_ENCERRAMENTO) VALUES "
         "(100, 10, ?, 1, 7, 'S', 'F', 'N', 'S', 12.5, NULL, ?, 'ADMIN', ?, 'BALANÇA/2'), "
         "(101, 11, ?, 2, 8, 'N', 'A', 'N', 'N', NULL, NULL, NULL, NULL, NULL, NULL), "
         "(200, 20, ?, 1, 1, 'N', 'A', 'N', 'N', NULL, NULL, NULL, NULL, NULL, NULL), "
         "(300, 30, ?, 1, 1, 'N', 'A', 'N', 'N', NULL, NULL, NULL, NULL, NULL, NULL), "
         "(110, 10, ?, 3, 9, 'N', 'A', 'N', 'N', NULL, NULL, NULL, NULL, NULL, NULL)",
         {dia(5), dia(5) + 0.75, dia(5) + 0.5, dia(5), dia(6), dia(7), dia(8)});
    exec("INSERT INTO KORVA_PEC.PESAGEM_GADO (ID_PESAGEM_GADO, NUMERO_TICKET, PLACA_VEICULO, DATA_ENTRADA, "
         "PESO_ENTRADA, PESO_SAIDA, PESO_LIQUIDO) VALUES (50, 4411, 'ABC1D23', ?, 32000, 14000, 18000)",
         {dia(4)});
    // Both receptions belong to order 10 and share weighing 50. The first has a remark with double
    // quotes, which must be escaped in JSON; the second has neither remark nor freight.
    exec(
        "INSERT INTO KORVA_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, DATA_EMISSAO, CONFERENTE, "
        "ID_ORDEM_COMPRA_GADO, OBSERVACAO, ID_PESAGEM_GADO, VALOR_FRETE, UF_PLACA) VALUES "
        "(60, ?, 'João', 10, 'Chegou com \"atraso\"', 50, 1500.75, 'MS'), (61, ?, 'Ana', 10, NULL, 50, NULL, "
        "'MS')",
        {dia(4), dia(4)});
    // The quantities 20 and 15 add up to the 35 head on the producer's invoice below.
    exec("INSERT INTO KORVA_PEC.ITEM_RECEBIMENTO_GADO (ID_ITEM_RECEBIMENTO_GADO, ID_ESPECIE_GADO, "
         "ID_RECEBIMENTO_GADO, QUANTIDADE, ID_RACA) VALUES (70, 1, 60, 20, 3), (71, 2, 61, 15, NULL)");
    // Lot 100 is the one lot with a pen row; through item 70 it leads back to reception 60.
    exec("INSERT INTO KORVA_PEC.LOTE_ABATE_CURRAL (ID_LOTE_ABATE_CURRAL, ID_LOTE_ABATE, "
         "ID_ITEM_RECEBIMENTO_GADO, NUMERO_CURRAL, QUANTIDADE, QUANTIDADE_MORTO, QUANTIDADE_REJEITADO, "
         "QUANTIDADE_EMERGENCIA, SITUACAO) VALUES (80, 100, 70, 12, 20, 0, 1, 0, 'A')");
    exec("INSERT INTO KORVA_PEC.CARCACA_PESAGEM (ID_CARCACA_PESAGEM, ID_LOTE_ABATE, CARCACA1, CARCACA2, "
         "PESO1, PESO2, ORIGEM, MODIFICADO, TARA, NOME_TERMINAL) VALUES "
         "(1000, 100, 1, 2, 140.25, 139.8, 'B', 'N', 0.5, 'T1'), (1001, 100, 3, 4, 150, 151, 'B', 'N', 0.5, "
         "'T1'), "
         "(1010, 101, 1, 2, 120, 121, 'M', 'S', NULL, 'T2')");
    exec(
        "INSERT INTO KORVA_PEC.NOTA_FISCAL_PRODUTOR (ID_NOTA_FISCAL_PRODUTOR, ID_ORDEM_COMPRA_GADO, "
        "NUMERO_NOTA, SERIE, DATA_EMISSAO, QUANTIDADE_CABECAS, VALOR_TOTAL) VALUES (90, 10, 123, '1', ?, 35, "
        "98765.43)",
        {dia(3)});
    // The two items add up to the invoice total: 60000 + 38765.43 = 98765.43.
    exec("INSERT INTO KORVA_PEC.ITEM_NOTA_FISCAL_PRODUTOR (ID_ITEM_NOTA_FISCAL_PRODUTOR, "
         "ID_NOTA_FISCAL_PRODUTOR, SEQUENCIA, DESCRICAO, QUANTIDADE, VALOR_TOTAL) VALUES "
         "(91, 90, 1, 'Boi gordo', 20, 60000), (92, 90, 2, 'Vaca', 15, 38765.43)");

    // m_server is a member, so it is constructed before the constructor body calls fill() and its
    // port can go into the URL.
    exec("INSERT INTO KORVA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA) VALUES "
         "(1, 'TESSIVARAPI', ?, 'korva', ?), (2, 'OUTRA', 'http://127.0.0.1:1', 'x', 'y')",
         {QStringLiteral("http://127.0.0.1:%1").arg(m_server.port()), Password});
    // Resource 9 repeats the name EscalaAbate under the other API, so a lookup by resource name
    // alone would match two rows.
    exec("INSERT INTO KORVA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
         "FORMA_CONSUMO, METODO, STORED_PROCEDURE) VALUES (1, 1, 'EscalaAbate', 'R', 'D', "
         "'/v1/escala-abate'), "
         "(2, 1, 'PesagemAbate', 'R', 'D', '/v1/pesagem-abate'), (3, 1, 'Recebimento', 'R', 'D', "
         "'/v1/recebimento'), (9, 2, 'EscalaAbate', 'R', 'D', '/outra')");
}

qint64 CloudFixture::addLogRow(int resource, const QString& identificador, const QString& chave,
                               const QVariant& contingencia, const QString& situacao) {
    // Ids are assigned here as the highest plus one, starting at 1 on an empty table. The row is
    // always marked pending, and the default contingency is stored as NULL.
    const qint64 id = lastLogId() + 1;
    exec("INSERT INTO KORVA_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, IDENTIFICADOR, "
         "CHAVE, SITUACAO, RESOLVE_INTEGRACAO, ID_TESSIVARAPI_CONTINGENCIA) VALUES (?, ?, ?, ?, ?, 1, ?)",
         {id, resource, identificador, chave, situacao, contingencia});
    return id;
}

QList<QVariantList> CloudFixture::logRows(qint64 fromId) {
    // Rows from addLogRow() fill CHAVE but not CHAVE_CARACTER, so COALESCE falls back to CHAVE for
    // them. fromId is inclusive: pass an earlier lastLogId() + 1 to get just the rows written
    // since.
    return rows("SELECT ID_INTEGRACAO_RECURSO, IDENTIFICADOR, COALESCE(CHAVE_CARACTER, CHAVE), SITUACAO, "
                "JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO, RESOLVE_INTEGRACAO, ID_TESSIVARAPI_CONTINGENCIA "
                "FROM KORVA_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_LOG >= ? ORDER BY ID_INTEGRACAO_LOG",
                {fromId});
}

qint64 CloudFixture::lastLogId() {
    // MAX over an empty table is NULL; COALESCE turns it into 0.
    return value("SELECT COALESCE(MAX(ID_INTEGRACAO_LOG), 0) FROM KORVA_MAT.INTEGRACAO_LOG").toLongLong();
}
