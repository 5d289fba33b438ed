// Rows of a query as JSON objects: which field types become members and how, nulls left out.
#include "CloudFixture.h"
#include "cloudapi/U_TessivarAPI.h"
#include "platform/db/Query.h"

#include <QTest>

using korva::db::FieldType;
using korva::db::Query;
using korva::json::Json;

class TestDatasetJson : public QObject {
    Q_OBJECT
private slots:
    void everyFieldType();
    void emptyQueryAndEmptyRows();
    void memberNamesAreLowerCase();
};

void TestDatasetJson::everyFieldType() {
    CloudFixture fixture;
    // One column per field type, typed by persistent fields; the second row is all nulls but one.
    Query query(QStringLiteral("Data_Base"));
    // Dates are day numbers with the time as a fraction: 45356 is 2024-03-05, and .75 of a day
    // makes 18:00. Each column of the first row has a value, so a member missing from the result
    // is missing because of its type.
    query.setSql(
        "SELECT 'Açougue \"1\"/2' AS TEXTO, 12345.0 AS REAL, 0.1 AS FRACAO, 42 AS INTEIRO, "
        "45356 AS DATA, 45356.75 AS DATA_HORA, 7 AS PEQUENO, 8 AS GRANDE, 1 AS LOGICO, 2.5 AS DECIMAL, "
        "0.5 AS HORA, 'texto longo' AS MEMO, 'bytes' AS BINARIO FROM DUAL "
        "UNION ALL SELECT NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'x' FROM "
        "DUAL");
    const std::pair<const char*, FieldType> types[] = {
        {"TEXTO", FieldType::String},     {"REAL", FieldType::Float},      {"FRACAO", FieldType::Float},
        {"INTEIRO", FieldType::Integer},  {"DATA", FieldType::Date},       {"DATA_HORA", FieldType::DateTime},
        {"PEQUENO", FieldType::SmallInt}, {"GRANDE", FieldType::LargeInt}, {"LOGICO", FieldType::Boolean},
        {"DECIMAL", FieldType::BCD},      {"HORA", FieldType::Time},       {"MEMO", FieldType::Memo},
        {"BINARIO", FieldType::Blob}};
    // The definitions must be in place before open(), and their names must match the column
    // aliases of the statement.
    for (const auto& [name, type] : types)
        query.addFieldDef(name, type);
    query.open();

    const Json rows = datasetParaJson(query);
    QVERIFY(query.eof());
    // Only String, Float, Integer, Date and DateTime become members; the seven columns from
    // PEQUENO to BINARIO are dropped although they hold values. A Date gets a midnight time, and
    // 12345.0 is written without a fraction. The second row's only value is in a dropped column,
    // but the row still yields an empty object, so rows and objects stay one to one.
    QCOMPARE(QString::fromUtf8(korva::json::readableText(rows)),
             QString("[\r\n"
                     "  {\r\n"
                     "    \"texto\":\"Açougue \\\"1\\\"\\/2\",\r\n"
                     "    \"real\":12345,\r\n"
                     "    \"fracao\":0.1,\r\n"
                     "    \"inteiro\":42,\r\n"
                     "    \"data\":\"2024-03-05 00:00:00\",\r\n"
                     "    \"data_hora\":\"2024-03-05 18:00:00\"\r\n"
                     "  },\r\n"
                     "  {}\r\n"
                     "]"));
}

void TestDatasetJson::emptyQueryAndEmptyRows() {
    CloudFixture fixture;
    Query query(QStringLiteral("Data_Base"));
    query.setSql("SELECT ID_LOTE_ABATE FROM KORVA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE < 0");
    query.open();
    // No rows must give an empty array; a null value would compare unequal.
    QVERIFY(datasetParaJson(query) == Json::array());
    QVERIFY(query.eof());
}

void TestDatasetJson::memberNamesAreLowerCase() {
    // Two rows with different null columns: different member sets.
    CloudFixture fixture;
    Query query(QStringLiteral("Data_Base"));
    // The alias in mixed case shows that the name is lowered whatever its spelling in the
    // statement. ORDER BY fixes the order that the text comparison relies on.
    query.setSql("SELECT ID_CARCACA_PESAGEM, TARA AS Tara_Kg FROM KORVA_PEC.CARCACA_PESAGEM "
                 "WHERE ID_CARCACA_PESAGEM IN (1001, 1010) ORDER BY ID_CARCACA_PESAGEM");
    query.open();
    // Row 1010 has no TARA, so the member is absent and not null. dump() keeps the ".0" of a
    // floating-point id, which readableText() leaves out.
    QCOMPARE(datasetParaJson(query).dump(),
             std::string(R"([{"id_carcaca_pesagem":1001.0,"tara_kg":0.5},{"id_carcaca_pesagem":1010.0}])"));
}

QTEST_GUILESS_MAIN(TestDatasetJson)
#include "tst_dataset_json.moc"
