// A message box that no helper answers fails its test quickly, with the box's text, instead of
// hanging the program; the modal windows under it are closed too, so the next test runs.
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>

namespace {

const char* const Child = "--filho";

/// The tests run by the child: each leaves a box unanswered.
class ForgottenBoxes : public QObject {
    Q_OBJECT
private slots:
    void boxAlone() { QMessageBox::warning(nullptr, "Aviso", "Caixa esquecida"); }
    void boxInsideADialog() {
        QDialog dialog;
        QTimer::singleShot(0, &dialog, [&dialog] { QMessageBox::question(&dialog, "Pergunta", "Excluir?"); });
        dialog.exec();
    }
    void nextTestRuns() { QVERIFY(QApplication::activeModalWidget() == nullptr); }
};

} // namespace

class TestModalWatchdog : public QObject {
    Q_OBJECT
private slots:
    void unansweredBoxesFailTheirTests() {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("KORVA_TEST_BOX_TIMEOUT_MS", "300");
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {Child});
        QVERIFY(child.waitForFinished(60000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        QCOMPARE(child.exitCode(), 2); // two tests failed
        QVERIFY2(out.contains("FAIL!  : ForgottenBoxes::boxAlone() no answer within 300 ms"),
                 qPrintable(out));
        QVERIFY2(out.contains("message box \"Aviso\": Caixa esquecida"), qPrintable(out));
        QVERIFY2(out.contains("message box \"Pergunta\": Excluir?\n  QDialog"), qPrintable(out));
        QVERIFY2(out.contains("PASS   : ForgottenBoxes::nextTestRuns()"), qPrintable(out));
    }
};

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], Child) == 0) {
        ForgottenBoxes child;
        return QTest::qExec(&child, 1, argv);
    }
    TestModalWatchdog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_modal_watchdog.moc"
