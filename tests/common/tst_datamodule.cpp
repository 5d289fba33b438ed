// The session data module: after-connect step of an own connection, attaching to the host's session,
// company selection, the component suite's translation file.

#include "SchemaFixture.h"
#include "common/U_Funcoes.h"
#include "host/U_Datamodule_Library.h"
#include "platform/app/Error.h"
#include "platform/app/Localizer.h"
#include "platform/db/Query.h"

#include <QFile>
#include <QTest>

using korva::db::DatabaseError;

// Every test builds its own TDataModule_Library over a fresh fixture. The module gets its session
// in one of two ways: useOwnConnection describes a connection that opens with the first query, or
// attach hands it the fixture's one. EmpresaAtual takes no module, so it shows which company the
// registered database ended up with.
class TestDatamodule : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SchemaFixture> fx;

    // Points the module at the fixture's own folder, so rows and role passwords set through fx are
    // what the new connection finds. The password is a parameter so that a test can pass one that
    // does not match.
    void useOwnConnection(const QString& rolePassword) {
        qputenv("KORVA_SQL_DRIVER", korva::engine::DriverName);
        qputenv("KORVA_SQL_DATABASE", fx->folder().toUtf8());
        qputenv("KORVA_USER_NAME", "ADMIN");
        qputenv("KORVA_ROLE_PASSWORD", rolePassword.toUtf8());
    }

private slots:
    void init() {
        qputenv("KORVA_ROLE_PASSWORD", "R0LEPASSW0RD");
        fx = std::make_unique<SchemaFixture>();
        fx->connect();
        // 1 is the fallback company, 3 serves as a configured default and 5 as a later choice, so
        // each outcome can be told from the others.
        for (int empresa : {1, 3, 5})
            fx->exec("insert into KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) values (:E, 'X')",
                     {{"E", empresa}});
    }
    // Runs after failed tests too; the environment belongs to the whole process, so a variable
    // left set would steer the next test's connection.
    void cleanup() {
        fx.reset();
        for (const char* name :
             {"KORVA_SQL_DRIVER", "KORVA_SQL_DATABASE", "KORVA_USER_NAME", "KORVA_ROLE_PASSWORD"})
            qunsetenv(name);
    }

    void designTimeParameters() {
        qputenv("KORVA_SERVER_NAME", "ALIAS");
        TDataModule_Library dm;
        // Needed only during construction. It is removed before the first check because a failing
        // QCOMPARE leaves the function and cleanup does not clear this name.
        qunsetenv("KORVA_SERVER_NAME");
        const QStringList params = dm.Database1->params();
        QCOMPARE(params.size(), 21);
        QCOMPARE(params.first(), QString("SERVER NAME=ALIAS"));
        QCOMPARE(params.at(6), QString("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"));
        QCOMPARE(params.last(), QString("DEFAULT COMPANY=1"));
        QCOMPARE(dm.Database1->param("PASSWORD"), QString()); // not configured here
        QCOMPARE(dm.Database1->driverName(), QString("ORACLE"));
        QCOMPARE(korva::db::Database::find("data_base"), dm.Database1.get());
        QCOMPARE(dm.siLangDispatcher_Main->activeLanguage(), 1);
        QCOMPARE(dm.siLangDispatcher_Main->langNames(), (QStringList{"Portuguese", "Spanish", "English"}));
    }

    void ownConnectionSelectsTheDefaultCompany_data() {
        QTest::addColumn<QString>("defaultCompany");
        QTest::addColumn<int>("empresa");
        QTest::newRow("three") << "3" << 3;
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("not a number") << "três" << 1;
    }
    void ownConnectionSelectsTheDefaultCompany() {
        QFETCH(QString, defaultCompany);
        QFETCH(int, empresa);
        useOwnConnection("R0LEPASSW0RD");
        TDataModule_Library dm;
        // Set after construction yet still effective, because the parameter is read when the
        // connection opens.
        dm.Database1->setParam("DEFAULT COMPANY", defaultCompany);
        QVERIFY(!dm.Database1->connected());
        QCOMPARE(EmpresaAtual().toInt(), empresa); // the first query opens the connection
        QVERIFY(dm.Database1->connected());
        dm.SetEmpresa(5);
        QCOMPARE(EmpresaAtual().toInt(), 5);
    }

    void rolePasswordIsTakenAsTyped_data() {
        QTest::addColumn<QString>("password");
        QTest::newRow("leading digit") << "9senha";
        QTest::newRow("special characters") << "p@ss w0rd;--'x";
        QTest::newRow("lower case") << "segredo";
    }
    void rolePasswordIsTakenAsTyped() {
        QFETCH(QString, password);
        // The role is changed through the fixture's connection first; the module must then send
        // the same characters, so upper-casing segredo would end in a refusal.
        korva::engine::setRolePassword(fx->sql(), "KORVA_USER", password);
        useOwnConnection(password);
        TDataModule_Library dm;
        QCOMPARE(EmpresaAtual().toInt(), 1);
        QVERIFY(dm.Database1->connected());
    }

    void wrongRolePasswordStopsTheConnection() {
        useOwnConnection("WRONG");
        TDataModule_Library dm;
        dm.Database1->setParam("DEFAULT COMPANY", "3");
        try {
            EmpresaAtual();
            QFAIL("connected with a wrong role password");
        } catch (const DatabaseError& e) {
            // ORA-01979 is Oracle's error for a missing or invalid role password, so this checks
            // that the role was refused and not that something earlier failed.
            QVERIFY2(e.message().startsWith("ORA-01979"), qPrintable(e.message()));
            QVERIFY(!e.message().contains("WRONG")); // never shown
        }
        // A failed after-connect step must close the connection again; otherwise a session without
        // the role would stay in use.
        QVERIFY(!dm.Database1->connected());
    }

    // A double quote would end the quoted password early and let the rest reach the statement.
    void rolePasswordWithDoubleQuoteIsRefused() {
        useOwnConnection("abc\" IDENTIFIED BY \"x");
        TDataModule_Library dm;
        try {
            EmpresaAtual();
            QFAIL("connected with a password holding a double quote");
        } catch (const korva::Error& e) {
            const QString message = e.message();
            QVERIFY2(message.contains("aspas duplas"), qPrintable(message));
            QVERIFY(!message.contains("abc")); // never shown
        }
        QVERIFY(!dm.Database1->connected());
    }

    void attachingRunsNoAfterConnectStep() {
        useOwnConnection("WRONG"); // would fail if the step ran
        TDataModule_Library dm;
        dm.Database1->setParam("DEFAULT COMPANY", "3");
        // The host chose 5, while the module's default is 3 and its password is wrong. Reading 5
        // afterwards shows that neither the role nor the company step touched the session.
        fx->exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(5); END;"); // the host's choice
        dm.Database1->attach(&fx->sql());
        QCOMPARE(EmpresaAtual().toInt(), 5);
        dm.SetEmpresa(1);
        QCOMPARE(EmpresaAtual().toInt(), 1);
        // The session belongs to fx, so the module lets go of it before either is destroyed.
        dm.Database1->detach();
    }

    void translationFile() {
        TDataModule_Library dm;
        QTemporaryDir folder;
        QVERIFY(!dm.LoadLocalizer(folder.path()));
        QVERIFY(!dm.cxLocalizer->active());
        QCOMPARE(korva::app::Localizer::translate("GridGroupByBox", "Drag a column header here"),
                 QString("Drag a column header here"));

        QFile ini(folder.filePath("traducaodevexpress.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Sections are language numbers. The text under 1, the active language, is the one used,
        // and the absent 2 shows that languages() reports what the file holds.
        ini.write("[1]\nGridGroupByBox=Arraste um cabeçalho de coluna aqui\n[3]\nGridGroupByBox=Drag\n");
        ini.close();
        QVERIFY(dm.LoadLocalizer(folder.path()));
        QVERIFY(dm.cxLocalizer->active());
        QCOMPARE(dm.cxLocalizer->languages(), (QList<int>{1, 3}));
        QCOMPARE(korva::app::Localizer::translate("GridGroupByBox", "Drag a column header here"),
                 QString("Arraste um cabeçalho de coluna aqui"));
        QCOMPARE(korva::app::Localizer::translate("Unknown", "built-in"), QString("built-in"));
    }
};

QTEST_MAIN(TestDatamodule)
#include "tst_datamodule.moc"
