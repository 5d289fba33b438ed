// Own connections of a database (opened from its parameters, then the after-connect step), attaching to a
// host connection, transactions, and the process-wide formats.

#include "DbFixture.h"
#include "platform/db/FormatSettings.h"

#include <QTest>

using namespace korva::db;

class TestConnection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        korva::engine::registerDriver();
        qputenv("KORVA_SQL_DRIVER", korva::engine::DriverName);
        qputenv("KORVA_SQL_DATABASE", ":memory:");
    }
    void cleanup() { FormatSettings::reset(); }

    void aQueryOpensTheConnectionAndRunsAfterConnect() {
        Database db(QStringLiteral("Data_Base"));
        db.setParams({"SERVER NAME=", "USER NAME=ADMIN", "PASSWORD="});
        QStringList seen;
        db.afterConnect = [&](Database& self) {
            Query q(QStringLiteral("DATA_BASE")); // runs on the connection being set up
            q.setSql(QStringLiteral("select USER as U from DUAL"));
            q.open();
            seen.append(q.fieldByName("U").asString());
            QVERIFY(self.connected());
        };
        QVERIFY(!db.connected());
        Query q(QStringLiteral("data_base"));
        q.setSql(QStringLiteral("select 1 as N from DUAL"));
        q.open();
        q.close();
        q.open();
        QCOMPARE(seen, QStringList{"ADMIN"});
        QVERIFY(db.connected());
        db.close();
        QVERIFY(!db.connected());
        QVERIFY(!q.active());
        q.open();
        QCOMPARE(seen.size(), 2);
    }

    void aFailingAfterConnectLeavesNoConnection() {
        Database db(QStringLiteral("Data_Base"));
        db.setParams({"USER NAME=ADMIN"});
        db.afterConnect = [](Database&) {
            Query q(QStringLiteral("Data_Base"));
            q.setSql(QStringLiteral("BEGIN KORVA.NAO_EXISTE; END;"));
            q.execSql();
        };
        Query q(QStringLiteral("Data_Base"));
        q.setSql(QStringLiteral("select 1 as N from DUAL"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.open());
        QVERIFY(!db.connected());
    }

    void attachingRunsNoAfterConnect() {
        DbFixture fx; // attached to its host connection
        int runs = 0;
        fx.db.afterConnect = [&](Database&) { ++runs; };
        Query q(QStringLiteral("Data_Base"));
        q.setSql(QStringLiteral("select 1 as N from DUAL"));
        q.open();
        fx.db.detach();
        fx.db.attach(&fx.sql());
        q.open();
        QCOMPARE(runs, 0);
        QVERIFY(fx.db.attached());
        fx.db.close(); // never closes the host's connection
        QVERIFY(fx.sql().isOpen());
    }

    void transactions() {
        DbFixture fx;
        fx.exec("create table T (N NUMBER)");
        Query ins(QStringLiteral("Data_Base"));
        ins.setSql(QStringLiteral("insert into T (N) values (:N)"));
        fx.db.startTransaction();
        QVERIFY(fx.db.inTransaction());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, fx.db.startTransaction());
        ins.paramByName("N").setAsInteger(1);
        ins.execSql();
        QCOMPARE(ins.rowsAffected(), 1);
        fx.db.rollback();
        QVERIFY(!fx.db.inTransaction());
        QCOMPARE(fx.rows("select count(*) from T").at(0).at(0).toInt(), 0);
        fx.db.startTransaction();
        ins.execSql();
        fx.db.commit();
        QCOMPARE(fx.rows("select count(*) from T").at(0).at(0).toInt(), 1);
    }

    void parameterList() {
        Database db;
        db.setParams({"SERVER NAME=DEV", "DEFAULT COMPANY=1"});
        QCOMPARE(db.param("default company"), QString("1"));
        db.setParam("DEFAULT COMPANY", "3");
        db.setParam("NEW", "x");
        QCOMPARE(db.params(), (QStringList{"SERVER NAME=DEV", "DEFAULT COMPANY=3", "NEW=x"}));
        QCOMPARE(db.param("MISSING"), QString());
    }

    void formatsWriteAndReadBack_data() {
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("comma") << "," << 1234.5 << "1234,5";
        QTest::newRow("point") << "." << 1234.5 << "1234.5";
        QTest::newRow("whole") << "," << 3.0 << "3";
        QTest::newRow("fifteen digits") << "." << 1.0 / 3 << "0.333333333333333";
        QTest::newRow("small") << "," << -0.00001 << "-1E-5";
    }
    void formatsWriteAndReadBack() {
        QFETCH(QString, decimal);
        QFETCH(double, number);
        QFETCH(QString, text);
        FormatSettings::setDecimalSeparator(decimal.at(0));
        QCOMPARE(FormatSettings::formatFloat(number), text);
        QCOMPARE(FormatSettings::parseFloat(text).value_or(-1), QString::number(number, 'g', 15).toDouble());
        const QString other = decimal == "," ? "1.5" : "1,5";
        QVERIFY(!FormatSettings::parseFloat(other));
    }

    void datesFollowTheShortFormat() {
        QCOMPARE(FormatSettings::shortDateFormat(), QString("dd/MM/yyyy"));
        const QDateTime morning(QDate(2024, 3, 5), QTime(7, 8, 9));
        QCOMPARE(FormatSettings::formatDateTime(morning), QString("05/03/2024 07:08:09"));
        QCOMPARE(FormatSettings::formatDateTime(QDateTime(QDate(2024, 3, 5), QTime(0, 0))),
                 QString("05/03/2024"));
        QCOMPARE(FormatSettings::parseDateTime("05/03/2024 07:08:09"), std::optional(morning));
        QCOMPARE(FormatSettings::parseDateTime("5/3/24"),
                 std::optional(QDateTime(QDate(2024, 3, 5), QTime(0, 0))));
        QVERIFY(!FormatSettings::parseDateTime("31/02/2024"));
        FormatSettings::setDateSeparator(u'-');
        FormatSettings::setShortDateFormat("yyyy/MM/dd");
        QCOMPARE(FormatSettings::formatDate(morning.date()), QString("2024-03-05"));
        QCOMPARE(FormatSettings::parseDateTime("2024-03-05"),
                 std::optional(QDateTime(QDate(2024, 3, 5), QTime(0, 0))));
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
