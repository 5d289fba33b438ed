// The shared helpers on an embedded database with the host schema.

#include "SchemaFixture.h"
#include "common/U_Funcoes.h"
#include "platform/db/Query.h"

#include <QBuffer>
#include <QTest>

using korva::db::Query;

namespace {

QByteArray pngOf(const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Switched-on form: the two markers are complete comments, so the condition between them is live
// SQL with one parameter.
const QString OnBlock =
    "select * from U where 1 = 1\n/*API(I)*/ AND U.ID_INTEGRACAO_API = :ID_INTEGRACAO_API /*API(F)*/\n"
    "order by 1";
// Switched-off form: one comment runs from the first API(R) to the last and hides the condition.
// The colon is doubled so that the parameter scan finds no parameter in it. Both constants must
// stay exact counterparts, because the tests turn one into the other and compare every character.
const QString OffBlock =
    "select * from U where 1 = 1\n/*API(R) AND U.ID_INTEGRACAO_API = ::ID_INTEGRACAO_API API(R)*/\n"
    "order by 1";

} // namespace

// Helpers such as NomeEmpresa take no connection; they reach the database that AttachedFixture
// attaches. init runs before every data row as well as every plain test, so changes to tables or
// to the current company do not carry over.
class TestFuncoes : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AttachedFixture> fx;

private slots:
    void init() {
        fx = std::make_unique<AttachedFixture>();
        // The three companies cover a readable logo, a null one and bytes that are no image.
        // Company 1's name has accents and mixed case for nomeEmpresa, and registroAlterado types
        // it again.
        fx->exec(
            "insert into KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO) values (1, 'Frigorífico "
            "São João ltda', :LOGO)",
            {{"LOGO", pngOf(QSize(12, 7))}});
        fx->exec("insert into KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) values (2, 'sem logo')");
        fx->exec("insert into KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO) values (3, 'Ruim', "
                 ":LOGO)",
                 {{"LOGO", QByteArray("not an image")}});
    }
    void cleanup() { fx.reset(); }

    void nomeEmpresa_data() {
        QTest::addColumn<double>("codigo");
        QTest::addColumn<QString>("nome");
        QTest::newRow("zero") << 0.0 << "<Todas>";
        QTest::newRow("negative") << -1.0 << "<Todas>";
        // Only unaccented letters are raised: í and ã stay as stored while the rest becomes
        // capital.
        QTest::newRow("accents keep their case") << 1.0 << "FRIGORíFICO SãO JOãO LTDA";
        QTest::newRow("no such company") << 99.0 << "";
    }
    void nomeEmpresa() {
        QFETCH(double, codigo);
        QFETCH(QString, nome);
        QCOMPARE(NomeEmpresa(codigo), nome);
    }

    void allCompaniesNeedNoDatabase() {
        fx->db.detach();
        // With the session detached and a driver that does not exist, a query must throw, so a
        // plain answer for company 0 proves that none was run.
        qputenv("KORVA_SQL_DRIVER", "NO_SUCH_DRIVER");
        QCOMPARE(NomeEmpresa(0), QString("<Todas>"));
        QVERIFY_THROWS_EXCEPTION(korva::db::DatabaseError, NomeEmpresa(1));
        QVERIFY(LogotipoEmpresa().isNull()); // errors only mean no logo
        // cleanup does not clear this variable, so it is removed here before the next test
        // connects.
        qunsetenv("KORVA_SQL_DRIVER");
    }

    void logotipoEmpresa_data() {
        QTest::addColumn<int>("empresa");
        QTest::addColumn<QSize>("size");
        QTest::newRow("stored logo") << 1 << QSize(12, 7);
        QTest::newRow("null logo") << 2 << QSize();
        QTest::newRow("unreadable logo") << 3 << QSize();
        QTest::newRow("no company row") << 99 << QSize();
    }
    void logotipoEmpresa() {
        QFETCH(int, empresa);
        QFETCH(QSize, size);
        // LogotipoEmpresa has no argument and reads the session's current company. The package
        // accepts 99 although no such row exists, which makes the missing-row case reachable.
        fx->exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:E); END;", {{"E", empresa}});
        const QImage logo = LogotipoEmpresa();
        QCOMPARE(logo.isNull(), !size.isValid());
        if (size.isValid())
            QCOMPARE(logo.size(), size);
    }

    void buscaValor_data() {
        QTest::addColumn<QString>("condicao");
        QTest::addColumn<QVariant>("chave");
        QTest::addColumn<QVariant>("valor");
        QTest::newRow("match") << "" << QVariant(2) << QVariant("sem logo");
        QTest::newRow("no match") << "" << QVariant(42) << QVariant();
        QTest::newRow("condition admits")
            << "RAZAO_SOCIAL like 'sem%'" << QVariant(2) << QVariant("sem logo");
        QTest::newRow("condition refuses") << "RAZAO_SOCIAL like 'x%'" << QVariant(2) << QVariant();
        QTest::newRow("several rows: the first") << "" << QVariant("A") << QVariant("primeiro");
    }
    void buscaValor() {
        QFETCH(QString, condicao);
        QFETCH(QVariant, chave);
        QFETCH(QVariant, valor);
        // Creating the table each time cannot collide, since every data row gets a new fixture.
        fx->exec("create table KORVA.DUPLA (CHAVE VARCHAR2(5), NOME VARCHAR2(20))");
        fx->exec("insert into KORVA.DUPLA values ('A', 'primeiro')");
        fx->exec("insert into KORVA.DUPLA values ('A', 'segundo')");
        const bool dupla = chave == QVariant("A");
        const QVariant found =
            dupla ? BuscaValor("KORVA.DUPLA", "NOME", "CHAVE", condicao, chave)
                  : BuscaValor("KORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", condicao, chave);
        QCOMPARE(found, valor);
    }

    void empresaAtualAndServerClock() {
        // Passed as the double 3.0, yet the company must come back as an int and not just as an
        // equal number.
        fx->exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:E); END;", {{"E", 3.0}});
        const QVariant empresa = EmpresaAtual();
        QCOMPARE(empresa.metaType(), QMetaType::fromType<int>());
        QCOMPARE(empresa.toInt(), 3);
        const QDateTime server = DataHoraServidor();
        QVERIFY(qAbs(server.secsTo(QDateTime::currentDateTime())) < 5);
    }

    // Each row is a script: its words are carried out from left to right on an open query, so
    // "edit name back" edits, types Outra, then types the stored name again. An empty script
    // leaves the query browsing.
    void registroAlterado_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("alterado");
        QTest::newRow("closed") << "close" << false;
        QTest::newRow("browse") << "" << false;
        // A blob counts by its modified flag, even when the query is only browsing.
        QTest::newRow("browse, blob flagged") << "flag" << true;
        QTest::newRow("edit, nothing typed") << "edit" << false;
        QTest::newRow("edit, a field changed") << "edit name" << true;
        // Ordinary fields count by value: typing the stored name again means no change, although
        // the field was written twice.
        QTest::newRow("edit, changed back") << "edit name back" << false;
        QTest::newRow("edit, blob assigned") << "edit logo" << true;
        // A new record counts as changed only once a field holds a value.
        QTest::newRow("insert, all null") << "insert" << false;
        QTest::newRow("insert, one value") << "insert name" << true;
        QTest::newRow("no current record") << "empty" << false;
    }
    void registroAlterado() {
        QFETCH(QString, steps);
        QFETCH(bool, alterado);
        Query q(QStringLiteral("Data_Base"));
        // Ordering by the code puts company 1 first, the record whose stored name the back step
        // restores.
        q.setSql(QStringLiteral(
            "select CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO from KORVA_FIS.EMPRESA order by 1"));
        q.setCachedUpdates(true);
        q.open();
        for (const QString& step : steps.split(u' ', Qt::SkipEmptyParts)) {
            if (step == "close")
                q.close();
            else if (step == "flag")
                q.fieldByName("LOGOTIPO").setModified(true);
            else if (step == "edit")
                q.edit();
            else if (step == "insert")
                q.insert();
            else if (step == "name")
                q.fieldByName("RAZAO_SOCIAL").setAsString("Outra");
            else if (step == "back")
                q.fieldByName("RAZAO_SOCIAL").setAsString("Frigorífico São João ltda");
            else if (step == "logo")
                q.fieldByName("LOGOTIPO").setAsBytes("x");
            else if (step == "empty") {
                // The query is open but has no rows, which is a different case from a closed one.
                q.setSql("select * from KORVA_FIS.EMPRESA where 1 = 0");
                q.open();
            }
        }
        QCOMPARE(RegistroAlterado(&q), alterado);
        QCOMPARE(RegistroAlterado(nullptr), false);
    }

    void substituiTodos_data() {
        QTest::addColumn<QString>("origem");
        QTest::addColumn<QString>("procura");
        QTest::addColumn<QString>("substituto");
        QTest::addColumn<QString>("resultado");
        // The first two letters match and become b; the scan resumes at the third, where a single
        // a is too short to match, giving ba.
        QTest::newRow("scan goes on after a replacement") << "aaa"
                                                          << "aa"
                                                          << "b"
                                                          << "ba";
        // Each a becomes aa and the scan resumes after it, so two letters give four. Scanning the
        // replacement again would never end.
        QTest::newRow("replacement not scanned again") << "aa"
                                                       << "a"
                                                       << "aa"
                                                       << "aaaa";
        // An empty search text would match at every position, so the source comes back unchanged.
        QTest::newRow("empty search") << "abc"
                                      << ""
                                      << "x"
                                      << "abc";
        QTest::newRow("case-sensitive") << "Aa"
                                        << "a"
                                        << "x"
                                        << "Ax";
        QTest::newRow("no match") << "abc"
                                  << "z"
                                  << "x"
                                  << "abc";
        QTest::newRow("colons doubled") << "= :A and :B"
                                        << ":"
                                        << "::"
                                        << "= ::A and ::B";
    }
    void substituiTodos() {
        QFETCH(QString, origem);
        QFETCH(QString, procura);
        QFETCH(QString, substituto);
        QFETCH(QString, resultado);
        QCOMPARE(SubstituiTodos(origem, procura, substituto), resultado);
    }

    void alternaBlocoSQL_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("nomes");
        QTest::addColumn<bool>("ativar");
        QTest::addColumn<QString>("resultado");
        QTest::newRow("switch off") << OnBlock << QStringList{"API"} << false << OffBlock;
        QTest::newRow("switch on") << OffBlock << QStringList{"API"} << true << OnBlock;
        // Switching on a block that is already on leaves the text alone, colons included.
        QTest::newRow("already on") << OnBlock << QStringList{"API"} << true << OnBlock;
        QTest::newRow("no marker of the name") << OnBlock << QStringList{"OUTRO"} << false << OnBlock;
        QTest::newRow("two blocks switched on")
            << "a /*API(R) x = ::A API(R)*/ b /*API(R) y = ::B API(R)*/" << QStringList{"API"} << true
            << "a /*API(I)*/ x = :A /*API(F)*/ b /*API(I)*/ y = :B /*API(F)*/";
        // A closing marker that comes first forms no block, and the text is left as it is.
        QTest::newRow("closing before opening stays")
            << "a /*API(F)*/ x = :A /*API(I)*/ b" << QStringList{"API"} << false
            << "a /*API(F)*/ x = :A /*API(I)*/ b";
        // B's markers are in the wrong order and stay, but that does not stop C, where :X becomes
        // ::X inside one comment.
        QTest::newRow("other names still switched")
            << "/*B(F)*/ /*B(I)*/ /*C(I)*/ :X /*C(F)*/" << QStringList{"B", "C"} << false
            << "/*B(F)*/ /*B(I)*/ /*C(R) ::X C(R)*/";
    }
    void alternaBlocoSQL() {
        QFETCH(QString, texto);
        QFETCH(QStringList, nomes);
        QFETCH(bool, ativar);
        QFETCH(QString, resultado);
        // No database name is needed, since the query is rewritten as text and never opened.
        Query q;
        q.setSql(texto);
        AlternaBlocoSQL(q, nomes, ativar);
        QCOMPARE(q.sqlText(), resultado);
    }

    void switchedOffBlocksHoldNoParameters() {
        Query q(QStringLiteral("Data_Base"));
        q.setSql(OnBlock);
        QVERIFY(q.findParam("ID_INTEGRACAO_API"));
        // The 7 shows what a round trip loses: switching off removes the parameter with its value,
        // and switching on creates it anew as null. Callers must therefore set the value after
        // switching the block on.
        q.paramByName("ID_INTEGRACAO_API").setAsFloat(7);
        AlternaBlocoSQL(q, {"API"}, false);
        QCOMPARE(q.paramCount(), 0);
        AlternaBlocoSQL(q, {"API"}, true);
        QCOMPARE(q.sqlText(), OnBlock); // character for character
        QVERIFY(q.paramByName("ID_INTEGRACAO_API").isNull());
    }

    void integrationColumns_data() {
        QTest::addColumn<QString>("select");
        QTest::addColumn<bool>("utiliza");
        QTest::addColumn<int>("modo");
        QTest::newRow("set") << "1 utiliza_integ_api_tessivar, 2 modo_operacao_integracao" << true << 2;
        // The flag is true for 1 but false for 2, so it is not a test for non-zero. Upper-case
        // names here and lower-case ones above are both found.
        QTest::newRow("other values")
            << "2 UTILIZA_INTEG_API_TESSIVAR, 0 MODO_OPERACAO_INTEGRACAO" << false << 0;
        // Nulls read as false and 0 instead of raising an error.
        QTest::newRow("null") << "null utiliza_integ_api_tessivar, null modo_operacao_integracao" << false
                              << 0;
    }
    void integrationColumns() {
        QFETCH(QString, select);
        QFETCH(bool, utiliza);
        QFETCH(int, modo);
        Query q(QStringLiteral("Data_Base"));
        q.setSql("select " + select + " from DUAL");
        q.open();
        QCOMPARE(UtilizaIntegracaoApi(q), utiliza);
        QCOMPARE(ModoOperacaoIntegracao(q), modo);
    }

    void iif_data() {
        QTest::addColumn<QVariant>("condicao");
        QTest::addColumn<QVariant>("resultado");
        QTest::newRow("zero") << QVariant(0) << QVariant("falso");
        QTest::newRow("non-zero") << QVariant(-2.5) << QVariant("verdadeiro");
        QTest::newRow("true") << QVariant(true) << QVariant("verdadeiro");
        QTest::newRow("false") << QVariant(false) << QVariant("falso");
    }
    void iif() {
        QFETCH(QVariant, condicao);
        QFETCH(QVariant, resultado);
        QCOMPARE(IIF(condicao, "verdadeiro", "falso"), resultado);
    }

    void leParametrosSessao() {
        // The rows are stored out of order. Those starting with *BDE* lose that prefix and become
        // NAME=VALUE lines sorted by the third column: 1 gives SERVER NAME, 2 USER NAME and 4
        // DEFAULT COMPANY. OUTRO, with 3, lacks the prefix and is passed over.
        const QList<QVariantList> rows = {{"*BDE*USER NAME", "ADMIN", 2},
                                          {"*BDE*SERVER NAME", "ORCL", 1},
                                          {"OUTRO", "fica", 3},
                                          {"*BDE*DEFAULT COMPANY", "3", 4}};
        for (const QVariantList& row : rows)
            fx->exec("insert into korva.korva_session (name, c_value, n_value) values (:N, :C, :V)",
                     {{"N", row[0]}, {"C", row[1]}, {"V", row[2]}});
        QCOMPARE(LeParametrosSessao(), QString("SERVER NAME=ORCL\nUSER NAME=ADMIN\nDEFAULT COMPANY=3"));
        // Reading uses the rows up: the three parameter rows are gone and just OUTRO remains, so
        // the second call returns an empty string.
        QCOMPARE(fx->value("select count(*) from korva.korva_session").toInt(), 1);
        QCOMPARE(LeParametrosSessao(), QString());
    }
};

QTEST_MAIN(TestFuncoes)
#include "tst_funcoes.moc"
