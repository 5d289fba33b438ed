// The application object (exception routing, owner widget) and the language dispatcher.

#include "platform/app/Application.h"
#include "platform/app/Error.h"
#include "platform/app/LanguageDispatcher.h"
#include "platform/db/DatabaseError.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using korva::app::Application;
using korva::app::LanguageDispatcher;

/// A window that retranslates its texts when the language changes.
class Janela : public QWidget {
    Q_OBJECT
public:
    // The label has to exist before retranslateUi runs, so it is created in the initialiser list.
    explicit Janela(QWidget* parent = nullptr) : QWidget(parent), label(new QLabel(this)) { retranslateUi(); }
    QLabel* label;

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange)
            retranslateUi();
        // The base class still gets the event, since QWidget does its own handling of changes.
        QWidget::changeEvent(event);
    }

private:
    void retranslateUi() { label->setText(tr("Sair")); }
};

class TestApplication : public QObject {
    Q_OBJECT

private:
    QStringList handled;

private slots:
    // Qt Test runs this before each test function and each data row. The handler has to be
    // installed anew because ownerOwnsAndNeverQuits destroys the application object that held it.
    void init() {
        handled.clear();
        Application::instance().setExceptionHandler(
            [this](const std::exception& e) { handled.append(QString::fromUtf8(e.what())); });
    }

    void guardRoutesExceptions_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("expected");
        // SilentAbort stops the guarded code without reaching the handler, so nothing is reported.
        QTest::newRow("silent abort") << 0 << QStringList{};
        QTest::newRow("error") << 1 << QStringList{"Operação recusada"};
        QTest::newRow("database error") << 2 << QStringList{"ORA-00001: unique constraint violated"};
        QTest::newRow("not an exception class") << 3 << QStringList{"Unknown exception"};
        QTest::newRow("nothing thrown") << 4 << QStringList{};
    }
    void guardRoutesExceptions() {
        QFETCH(int, kind);
        QFETCH(QStringList, expected);
        bool after = false;
        Application::guard([&] {
            // Each case leaves by throwing, so none falls through to the next. Kind 4 matches no
            // case and is the one run that gets as far as `after`.
            switch (kind) {
            case 0:
                throw korva::SilentAbort();
            case 1:
                throw korva::Error("Operação recusada");
            case 2:
                throw korva::db::DatabaseError("ORA-00001: unique constraint violated");
            case 3:
                throw 42;
            }
            after = true;
        });
        QCOMPARE(handled, expected);
        QCOMPARE(after, kind == 4);
    }

    void guardedHandlersNeverLeakIntoTheEventLoop() {
        int calls = 0;
        // The timer fires once QTRY_COMPARE runs the event loop. An exception passing through Qt's
        // event loop is not supported, so the wrapper has to catch it there and hand it to the
        // handler.
        QTimer::singleShot(0, Application::guarded([&] {
                               ++calls;
                               throw korva::Error("no timer");
                           }));
        QTRY_COMPARE(calls, 1);
        QCOMPARE(handled, QStringList{"no timer"});
    }

    void ownerOwnsAndNeverQuits() {
        QWidget* owner = Application::instance().owner();
        QVERIFY(!owner->isVisible());
        QVERIFY(!owner->testAttribute(Qt::WA_QuitOnClose));
        // QPointer turns null when its object is deleted, which shows that destroying the
        // application takes the owner's children along. `owner` itself must not be used after
        // that.
        QPointer<QObject> child = new QObject(owner);
        Application::destroy();
        QVERIFY(!child);
        QVERIFY(!Application::exists());
    }

    void languageSwitchRetranslatesOpenWindows_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("Spanish") << 2 << "Salir";
        QTest::newRow("English") << 3 << "Exit";
        QTest::newRow("Portuguese") << 1 << "Sair";
        // Numbers without a translation are accepted and reported back as the active language,
        // while the texts fall back to the Portuguese of the source and no translator is set.
        QTest::newRow("out of range") << 7 << "Sair";
        QTest::newRow("zero") << 0 << "Sair";
    }
    void languageSwitchRetranslatesOpenWindows() {
        QFETCH(int, language);
        QFETCH(QString, text);
        LanguageDispatcher dispatcher;
        dispatcher.setTranslationFile(2, ":/test/test_es.qm");
        dispatcher.setTranslationFile(3, ":/test/test_en.qm");
        Janela janela;
        janela.show();
        // The starting language always differs from the target: 2 when the target is 3, otherwise
        // 3. The spy is created after this step, so it counts the second switch alone.
        dispatcher.setActiveLanguage(language == 3 ? 2 : 3); // start from another language
        QSignalSpy changed(&dispatcher, &LanguageDispatcher::languageChanged);
        dispatcher.setActiveLanguage(language);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(dispatcher.activeLanguage(), language);
        // Qt posts the language change to open windows, so the label is updated later, once events
        // are processed.
        QTRY_COMPARE(janela.label->text(), text);
        QCOMPARE(dispatcher.translator() != nullptr, language == 2 || language == 3);
    }

    void missingTranslationShowsPortuguese() {
        LanguageDispatcher dispatcher;
        dispatcher.setTranslationFile(2, "/nonexistent/korva_es.qm");
        Janela janela;
        dispatcher.setActiveLanguage(2);
        // The label already reads "Sair" at the start, so a waiting comparison would pass at once.
        // Processing the events first gives a wrong retranslation the chance to show.
        QCoreApplication::processEvents();
        QCOMPARE(janela.label->text(), QString("Sair"));
        QVERIFY(!dispatcher.translator());
        // The switch itself still takes effect: the language is Spanish although no translator
        // could be loaded.
        QCOMPARE(dispatcher.language(), QString("Spanish"));
    }

    void libraryTranslationsLoad_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("Spanish") << 2;
        QTest::newRow("English") << 3;
    }
    void libraryTranslationsLoad() {
        QFETCH(int, language);
        LanguageDispatcher dispatcher;
        // No file is set here, so the path is the dispatcher's default for that language. The test
        // is skipped only when that file does not exist; one that exists but does not load is a
        // failure.
        if (!QFile::exists(dispatcher.translationFile(language)))
            QSKIP("the library's translations are not built into this program");
        dispatcher.setActiveLanguage(language);
        QVERIFY(dispatcher.translator());
        QVERIFY(!dispatcher.translator()->isEmpty());
    }
};

// The windows above need a QApplication, which this macro creates here; a guiless main would not
// be enough.
QTEST_MAIN(TestApplication)
#include "tst_application.moc"
