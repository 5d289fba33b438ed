// Message boxes: kinds, titles and button captions per translation context and language, answers,
// and the refusal helper.
#include "platform/app/Error.h"
#include "platform/app/LanguageDispatcher.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/MessageBoxAnswerer.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace korva;
using korva::test::MessageBoxAnswerer;

// Stands in for an application window whose titles are registered under its class name. Q_OBJECT
// matters here and on the derived class: without it the meta-object would report QDialog, and
// "TestBaseForm" could not be found by name.
class TestBaseForm : public QDialog {
    Q_OBJECT
};
// Nothing is registered under this name, so a lookup that starts here has to climb to the base
// class.
class TestDerivedForm : public TestBaseForm {
    Q_OBJECT
};

// Qt Test runs the private slots in declaration order and calls each one once per row of the slot
// with the same name plus _data.
class TstUiMessages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs after every test function and data row. A captions row may leave language 2 or 3
    // active, while derivedWindowUsesBaseCaptions presses "&Não" and so needs language 1.
    void cleanup() { m_languages.setActiveLanguage(1); }
    void compiledTranslationsAreResources();
    void captions_data();
    void captions();
    void answers_data();
    void answers();
    void escapeAnswersNoOrCancel_data();
    void escapeAnswersNoOrCancel();
    void derivedWindowUsesBaseCaptions();
    void warnAndAbortWarnsThenAborts();

private:
    app::LanguageDispatcher m_languages;
};

void TstUiMessages::initTestCase() {
    // The order of the titles counts: the first is the one a confirmation shows, as
    // derivedWindowUsesBaseCaptions checks with "Pergunta".
    ui::registerMessageCaptions("TestBaseForm", {"Pergunta", "Cuidado", "Falhou", "Aviso"});
}

void TstUiMessages::compiledTranslationsAreResources() {
    for (const char* file : {":/i18n/korva_es.qm", ":/i18n/korva_en.qm"}) {
        // A fresh translator for each file, loaded but never installed, so the language in use
        // stays as it was. The file name is the failure message, which tells the two apart.
        QTranslator translator;
        QVERIFY2(translator.load(QString::fromLatin1(file)), file);
        QVERIFY(!translator.isEmpty());
    }
}

void TstUiMessages::captions_data() {
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<int>("language");
    // Enums travel as int and are cast back in captions(); the column types here must match the
    // QFETCH types there.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("captions");

    const int confirm = int(ui::MessageKind::Confirmation), warning = int(ui::MessageKind::Warning);
    const int info = int(ui::MessageKind::Information), error = int(ui::MessageKind::Error);
    const int ok = int(ui::Buttons::Ok), yesNo = int(ui::Buttons::YesNo),
              yesNoCancel = int(ui::Buttons::YesNoCancel);
    const QByteArray list = "TF_EntryGrid5", detail = "TF_DetailGrid5";
    // Titles from our translations, the window's own first; buttons from Qt's translation.
    QTest::newRow("list pt confirm") << list << 1 << confirm << yesNo << "Confirmação"
                                     << QStringList{"&Sim", "&Não"};
    QTest::newRow("list es confirm") << list << 2 << confirm << yesNo << "Confirmación"
                                     << QStringList{"&Sí", "&No"};
    QTest::newRow("list en confirm") << list << 3 << confirm << yesNo << "Confirm"
                                     << QStringList{"&Yes", "&No"};
    QTest::newRow("list pt yes/no/cancel")
        << list << 1 << confirm << yesNoCancel << "Confirmação" << QStringList{"&Sim", "&Não", "Cancelar"};
    QTest::newRow("list es yes/no/cancel")
        << list << 2 << confirm << yesNoCancel << "Confirmación" << QStringList{"&Sí", "&No", "Cancelar"};
    QTest::newRow("list en yes/no/cancel")
        << list << 3 << confirm << yesNoCancel << "Confirm" << QStringList{"&Yes", "&No", "Cancel"};
    QTest::newRow("list pt warning") << list << 1 << warning << ok << "Advertência" << QStringList{"OK"};
    QTest::newRow("list es information")
        << list << 2 << info << ok << "Información" << QStringList{"Aceptar"};
    QTest::newRow("list pt error") << list << 1 << error << ok << "Erro" << QStringList{"OK"};
    QTest::newRow("list es error") << list << 2 << error << ok << "Error" << QStringList{"Aceptar"};
    QTest::newRow("detail pt confirm")
        << detail << 1 << confirm << yesNoCancel << "Confirmação" << QStringList{"&Sim", "&Não", "Cancelar"};
    QTest::newRow("detail es confirm")
        << detail << 2 << confirm << yesNo << "Confirmación" << QStringList{"&Sí", "&No"};
    // An empty context has no titles of its own, so these three rows expect the general title in
    // each language.
    QTest::newRow("no stored captions pt")
        << QByteArray() << 1 << warning << ok << "Advertência" << QStringList{"OK"};
    QTest::newRow("no stored captions es")
        << QByteArray() << 2 << warning << ok << "Advertencia" << QStringList{"Aceptar"};
    QTest::newRow("no stored captions en")
        << QByteArray() << 3 << warning << ok << "Warning" << QStringList{"OK"};
}

void TstUiMessages::captions() {
    QFETCH(QByteArray, context);
    QFETCH(int, language);
    QFETCH(int, kind);
    QFETCH(int, buttons);
    QFETCH(QString, title);
    QFETCH(QStringList, captions);
    m_languages.setActiveLanguage(language);

    // Must exist before showMessage, which blocks until the box is answered. It presses the row's
    // first caption, for example "&Sim" for "list pt confirm".
    MessageBoxAnswerer answer(QStringList{captions.first()});
    ui::showMessage(context, nullptr, ui::MessageKind(kind), QStringLiteral("texto"), ui::Buttons(buttons));
    // Checked first because a failed QCOMPARE returns at once, so box(0) is not read when no box
    // was recorded.
    QCOMPARE(answer.count(), 1);
    QCOMPARE(answer.box(0).title, title);
    // Compares the whole list, so a missing, extra or reordered button fails as well as a wrong
    // caption.
    QCOMPARE(answer.box(0).buttons, captions);
    QCOMPARE(answer.box(0).text, QStringLiteral("texto"));
}

void TstUiMessages::answers_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("expected");
    const int yesNo = int(ui::Buttons::YesNo), yesNoCancel = int(ui::Buttons::YesNoCancel);
    QTest::newRow("yes") << yesNo << int(QMessageBox::Yes) << int(ui::Answer::Yes);
    QTest::newRow("no") << yesNo << int(QMessageBox::No) << int(ui::Answer::No);
    QTest::newRow("cancel") << yesNoCancel << int(QMessageBox::Cancel) << int(ui::Answer::Cancel);
    QTest::newRow("ok") << int(ui::Buttons::Ok) << int(QMessageBox::Ok) << int(ui::Answer::Ok);
}

void TstUiMessages::answers() {
    QFETCH(int, buttons);
    QFETCH(int, press);
    QFETCH(int, expected);
    // Picks the button by its standard role instead of its caption, so these rows don't depend on
    // the active language.
    MessageBoxAnswerer answer{static_cast<QMessageBox::StandardButton>(press)};
    const ui::Answer got =
        ui::showMessage("TF_EntryGrid5", nullptr, ui::MessageKind::Confirmation, "?", ui::Buttons(buttons));
    QCOMPARE(int(got), expected);
}

void TstUiMessages::escapeAnswersNoOrCancel_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("expected");
    // Without a Cancel button Escape counts as No; with one it counts as Cancel, so a dismissed
    // question never comes back as Yes.
    QTest::newRow("yes/no") << int(ui::Buttons::YesNo) << int(ui::Answer::No);
    QTest::newRow("yes/no/cancel") << int(ui::Buttons::YesNoCancel) << int(ui::Answer::Cancel);
}

void TstUiMessages::escapeAnswersNoOrCancel() {
    QFETCH(int, buttons);
    QFETCH(int, expected);
    // Set up before confirm, which blocks while the box is open. The key goes to the box itself,
    // since an answerer would press a button and bypass Escape handling.
    korva::test::whenModalOpens([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); }, 10000, false);
    QCOMPARE(int(ui::confirm(nullptr, "?", ui::Buttons(buttons))), expected);
}

void TstUiMessages::derivedWindowUsesBaseCaptions() {
    TestDerivedForm window;
    auto* edit = new QLineEdit(&window);
    // The lookup starts from a child widget, goes up to its window, then through that window's
    // class chain: TestDerivedForm has no titles, TestBaseForm does.
    QCOMPARE(ui::messageContext(edit), QByteArray("TestBaseForm"));
    MessageBoxAnswerer answer(QStringList{"&Não"});
    QCOMPARE(ui::confirm(edit, "?"), ui::Answer::No);
    QCOMPARE(answer.box(0).title, QStringLiteral("Pergunta"));
    // The nearest dialog decides: a plain QDialog has no titles, and the search does not go on to
    // its parent window, so the result is empty. Both new widgets belong to window through their
    // parents and are deleted with it.
    QCOMPARE(ui::messageContext(new QLineEdit(new QDialog(&window))), QByteArray());
}

void TstUiMessages::warnAndAbortWarnsThenAborts() {
    MessageBoxAnswerer answer(QMessageBox::Ok);
    // The macro catches the exception, so the checks below still run; they show that the warning
    // appeared once before the abort.
    QVERIFY_THROWS_EXCEPTION(korva::SilentAbort, ui::warnAndAbort(nullptr, "Operação recusada."));
    QCOMPARE(answer.count(), 1);
    QCOMPARE(answer.box(0).icon, QMessageBox::Warning);
    QCOMPARE(answer.box(0).text, QStringLiteral("Operação recusada."));
}

// Creates the application object that widgets need. As the Q_OBJECT classes are defined in this
// .cpp, the moc output has to be included after them.
QTEST_MAIN(TstUiMessages)
#include "tst_ui_messages.moc"
