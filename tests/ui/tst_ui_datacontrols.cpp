// Data-aware controls over a query: reading the current record, writing on exit or on choice, the
// detachable exit handler, value-mapped choices and the navigator's insert and delete.
#include "MemoryDatabase.h"
#include "platform/db/DataSource.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/LookupComboBox.h"
#include "tests/support/MessageBoxAnswerer.h"

#include <QDialog>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <algorithm>

using namespace korva;
using namespace korva::ui;
using korva::test::MessageBoxAnswerer;

class TstUiDataControls : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void controlsShowCurrentRecord();
    void editWritesOnExitThenRunsExitHandler();
    void detachedExitHandlerDoesNotRun();
    void typingStartsEditWithoutLosingKeystroke();
    void comboWritesStoredValue_data();
    void comboWritesStoredValue();
    void checkBoxWritesItsValues();
    void memoWritesOnExit();
    void lookupListsRowsAndKeepsKey();
    void dateTimeBox_data();
    void dateTimeBox();
    void navigatorInsertsAndDeletesWithConfirmation_data();
    void navigatorInsertsAndDeletesWithConfirmation();

private:
    std::unique_ptr<MemoryDatabase> m_db;
    std::unique_ptr<db::Query> m_query;
    std::unique_ptr<db::DataSource> m_source;
    std::unique_ptr<QDialog> m_window;
    DBEdit* m_edit = nullptr;
    DBEdit* m_other = nullptr;
    DBText* m_text = nullptr;
    DBComboBox* m_combo = nullptr;
    DBCheckBox* m_check = nullptr;
    DBMemo* m_memo = nullptr;
};

void TstUiDataControls::init() {
    m_db = std::make_unique<MemoryDatabase>();
    m_db->exec("CREATE TABLE R (NOME TEXT, FORMA TEXT, ATIVO TEXT, OBS TEXT)");
    m_db->exec("INSERT INTO R VALUES ('Escala', 'R', 'S', 'uma\nduas'), ('Pesagem', 'P', 'N', NULL)");
    m_query = m_db->open("SELECT NOME, FORMA, ATIVO, OBS FROM R");
    m_source = std::make_unique<db::DataSource>(m_query.get());
    m_window = std::make_unique<QDialog>();
    auto* layout = new QVBoxLayout(m_window.get());
    m_edit = new DBEdit(m_window.get());
    m_other = new DBEdit(m_window.get());
    m_text = new DBText(m_window.get());
    m_combo = new DBComboBox(m_window.get());
    m_check = new DBCheckBox(m_window.get());
    m_memo = new DBMemo(m_window.get());
    for (QWidget* w : std::initializer_list<QWidget*>{m_edit, m_other, m_text, m_combo, m_check, m_memo})
        layout->addWidget(w);
    m_edit->bind(m_source.get(), "NOME");
    m_other->bind(m_source.get(), "FORMA");
    m_text->bind(m_source.get(), "NOME");
    m_combo->setItems({"Stored Procedure", "API REST", "SOAP"}, {"P", "R", "S"});
    m_combo->bind(m_source.get(), "FORMA");
    m_check->setValues("S", "N");
    m_check->bind(m_source.get(), "ATIVO");
    m_memo->bind(m_source.get(), "OBS");
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TstUiDataControls::cleanup() {
    m_window.reset();
    m_source.reset();
    m_query.reset();
    m_db.reset();
}

void TstUiDataControls::controlsShowCurrentRecord() {
    QCOMPARE(m_edit->text(), QStringLiteral("Escala"));
    QCOMPARE(m_text->text(), QStringLiteral("Escala"));
    QCOMPARE(m_combo->currentText(), QStringLiteral("API REST"));
    QVERIFY(m_check->isChecked());
    QCOMPARE(m_memo->toPlainText(), QStringLiteral("uma\nduas"));
    m_query->next();
    QCOMPARE(m_edit->text(), QStringLiteral("Pesagem"));
    QCOMPARE(m_combo->currentText(), QStringLiteral("Stored Procedure"));
    QVERIFY(!m_check->isChecked());
    QCOMPARE(m_memo->toPlainText(), QString());
    m_query->close();
    QCOMPARE(m_edit->text(), QString());
    QCOMPARE(m_combo->currentIndex(), -1);
}

void TstUiDataControls::editWritesOnExitThenRunsExitHandler() {
    QStringList seen;
    m_edit->onExit = [&](QWidget* sender) {
        seen << QStringLiteral("%1:%2").arg(sender == m_edit).arg(m_query->fieldByName("NOME").asString());
    };
    m_edit->setFocus();
    m_edit->selectAll();
    QTest::keyClicks(m_edit, "Abate");
    QCOMPARE(m_query->state(), db::DataSetState::Edit);
    QCOMPARE(m_query->fieldByName("NOME").asString(), QStringLiteral("Escala"));
    m_other->setFocus();
    QCOMPARE(m_query->fieldByName("NOME").asString(), QStringLiteral("Abate"));
    QCOMPARE(m_text->text(), QStringLiteral("Abate"));
    QCOMPARE(seen, QStringList{"1:Abate"});
}

void TstUiDataControls::detachedExitHandlerDoesNotRun() {
    int runs = 0;
    m_edit->onExit = [&](QWidget*) { ++runs; };
    m_edit->setFocus();
    QTest::keyClicks(m_edit, "x");
    auto handler = std::exchange(m_edit->onExit, nullptr);
    m_other->setFocus();
    QCOMPARE(runs, 0);
    QCOMPARE(m_query->fieldByName("NOME").asString(), QStringLiteral("Escalax"));
    m_edit->onExit = handler;
    m_edit->setFocus();
    m_other->setFocus();
    QCOMPARE(runs, 1);
}

void TstUiDataControls::typingStartsEditWithoutLosingKeystroke() {
    m_other->setFocus();
    m_other->selectAll();
    QTest::keyClicks(m_other, "S");
    QCOMPARE(m_query->state(), db::DataSetState::Edit);
    QCOMPARE(m_other->text(), QStringLiteral("S"));
    m_edit->setFocus();
    QCOMPARE(m_combo->currentText(), QStringLiteral("SOAP"));
}

void TstUiDataControls::comboWritesStoredValue_data() {
    QTest::addColumn<int>("pick");
    QTest::addColumn<QString>("stored");
    QTest::newRow("first") << 0 << "P";
    QTest::newRow("last") << 2 << "S";
}

void TstUiDataControls::comboWritesStoredValue() {
    QFETCH(int, pick);
    QFETCH(QString, stored);
    m_combo->setCurrentIndex(pick);
    emit m_combo->activated(pick);
    QCOMPARE(m_query->fieldByName("FORMA").asString(), stored);
    QCOMPARE(m_other->text(), stored);
    m_query->post();
    m_query->next();
    m_query->prior();
    QCOMPARE(m_combo->currentIndex(), pick);
}

void TstUiDataControls::checkBoxWritesItsValues() {
    QTest::mouseClick(m_check, Qt::LeftButton, {}, QPoint(6, m_check->height() / 2));
    QCOMPARE(m_query->fieldByName("ATIVO").asString(), QStringLiteral("N"));
    QTest::mouseClick(m_check, Qt::LeftButton, {}, QPoint(6, m_check->height() / 2));
    QCOMPARE(m_query->fieldByName("ATIVO").asString(), QStringLiteral("S"));
    m_check->setReadOnly(true);
    QTest::mouseClick(m_check, Qt::LeftButton, {}, QPoint(6, m_check->height() / 2));
    QCOMPARE(m_query->fieldByName("ATIVO").asString(), QStringLiteral("S"));
}

void TstUiDataControls::memoWritesOnExit() {
    m_memo->setFocus();
    m_memo->moveCursor(QTextCursor::End);
    QTest::keyClick(m_memo, Qt::Key_Return);
    QTest::keyClicks(m_memo, "tres");
    QCOMPARE(m_query->fieldByName("OBS").asString(), QStringLiteral("uma\nduas"));
    m_edit->setFocus();
    QCOMPARE(m_query->fieldByName("OBS").asString(), QStringLiteral("uma\nduas\ntres"));
}

void TstUiDataControls::lookupListsRowsAndKeepsKey() {
    m_db->exec("CREATE TABLE API (ID INTEGER, NOME TEXT)");
    m_db->exec("INSERT INTO API VALUES (0, 'Todas'), (3, 'TESSIVAR-API'), (7, 'Frete')");
    auto list = m_db->open("SELECT ID, NOME FROM API ORDER BY ID");
    db::DataSource source(list.get());
    LookupComboBox lookup;
    lookup.setKeyValue(3); // before the list is read: chosen once it is
    lookup.setListSource(&source, "ID", "NOME");
    QCOMPARE(lookup.count(), 3);
    QCOMPARE(lookup.currentText(), QStringLiteral("TESSIVAR-API"));
    QCOMPARE(lookup.keyValue().toInt(), 3);
    QVariant pickedKey;
    connect(&lookup, &LookupComboBox::picked, [&] { pickedKey = lookup.keyValue(); });
    lookup.setCurrentIndex(2);
    emit lookup.activated(2);
    QCOMPARE(lookup.keyValue().toInt(), 7);
    QCOMPARE(pickedKey.toInt(), 7);
    list->close();
    QCOMPARE(lookup.count(), 0);
    list->open();
    QCOMPARE(lookup.currentText(), QStringLiteral("Frete"));
    lookup.setKeyValue(QVariant());
    QCOMPARE(lookup.currentIndex(), -1);
    QVERIFY(lookup.keyValue().isNull());
}

void TstUiDataControls::dateTimeBox_data() {
    QTest::addColumn<bool>("withTime");
    QTest::addColumn<QString>("action"); // text to type, or a button name
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QDateTime>("value");
    const QDateTime now(QDate(2024, 3, 5), QTime(23, 40, 12));
    QTest::newRow("typed with time") << true << "04/03/2024 08:15"
                                     << "04/03/2024 08:15" << QDateTime(QDate(2024, 3, 4), QTime(8, 15));
    QTest::newRow("typed date only") << false << "29/02/2024"
                                     << "29/02/2024" << QDateTime(QDate(2024, 2, 29), QTime(0, 0));
    QTest::newRow("not a date") << true << "31/02/2024 10:00"
                                << "31/02/2024 10:00" << QDateTime();
    // Typed into the mask: digits fill the places, the separators are the mask's.
    QTest::newRow("digits fill the mask")
        << true << "keys:10122026 0000"
        << "10/12/2026 00:00" << QDateTime(QDate(2026, 12, 10), QTime(0, 0));
    QTest::newRow("letters refused") << true << "keys:ab"
                                     << "// :" << QDateTime();
    QTest::newRow("incomplete") << true << "keys:1012"
                                << "10/12/ :" << QDateTime();
    QTest::newRow("now") << true << "Now"
                         << "05/03/2024 23:40" << QDateTime(now.date(), QTime(23, 40));
    QTest::newRow("today") << true << "Today"
                           << "05/03/2024 00:00" << QDateTime(now.date(), QTime(0, 0));
    QTest::newRow("clear") << true << "Clear"
                           << "// :" << QDateTime();
}

void TstUiDataControls::dateTimeBox() {
    QFETCH(bool, withTime);
    QFETCH(QString, action);
    QFETCH(QString, shown);
    QFETCH(QDateTime, value);
    DateTimeEdit box(nullptr, withTime ? DateTimeEdit::DateAndTime : DateTimeEdit::DateOnly);
    box.clock = [] { return QDateTime(QDate(2024, 3, 5), QTime(23, 40, 12)); };
    box.setDateTime(QDateTime(QDate(2020, 1, 1), QTime(1, 2)));
    if (auto* button = box.findChild<QToolButton*>(action)) {
        button->click();
    } else if (action.startsWith("keys:")) {
        box.lineEdit()->clear();
        box.lineEdit()->setCursorPosition(0);
        QTest::keyClicks(box.lineEdit(), action.mid(5));
    } else {
        box.lineEdit()->setText(action);
    }
    QCOMPARE(box.lineEdit()->text(), shown);
    QCOMPARE(box.dateTime(), value);
    QCOMPARE(box.isValid(), value.isValid());
    QCOMPARE(box.isEmpty(), !std::any_of(shown.cbegin(), shown.cend(), [](QChar c) { return c.isDigit(); }));
}

void TstUiDataControls::navigatorInsertsAndDeletesWithConfirmation_data() {
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("rowsLeft");
    QTest::newRow("asks, yes") << true << int(QMessageBox::Yes) << 1;
    QTest::newRow("asks, no") << true << int(QMessageBox::No) << 2;
    QTest::newRow("no question") << false << 0 << 1;
}

void TstUiDataControls::navigatorInsertsAndDeletesWithConfirmation() {
    QFETCH(bool, confirm);
    QFETCH(int, answer);
    QFETCH(int, rowsLeft);
    DBNavigator navigator(m_window.get());
    navigator.setDataSource(m_source.get());
    navigator.setConfirmDelete(confirm);
    QVERIFY(navigator.button(DBNavigator::Insert) && navigator.button(DBNavigator::Delete));
    QVERIFY(!navigator.button(DBNavigator::Next));
    {
        std::unique_ptr<MessageBoxAnswerer> answers;
        if (confirm)
            answers = std::make_unique<MessageBoxAnswerer>(QMessageBox::StandardButton(answer));
        navigator.button(DBNavigator::Delete)->click();
        if (confirm)
            QCOMPARE(answers->count(), 1);
    }
    QCOMPARE(m_query->recordCount(), rowsLeft);
    navigator.button(DBNavigator::Insert)->click();
    QCOMPARE(m_query->state(), db::DataSetState::Insert);
    QCOMPARE(m_edit->text(), QString());
}

QTEST_MAIN(TstUiDataControls)
#include "tst_ui_datacontrols.moc"
