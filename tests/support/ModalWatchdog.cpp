// Linked into every test program: a message box that nobody answers fails the running test instead
// of hanging it until CTest's limit. Helpers answer a box within milliseconds, so one left open for
// seconds is a box the test did not expect (or one answer too few).
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace korva::test {
namespace {

/// How long a message box may stay open unanswered (env KORVA_TEST_BOX_TIMEOUT_MS overrides).
int boxLimitMs() {
    bool ok = false;
    const int fromEnvironment = qEnvironmentVariableIntValue("KORVA_TEST_BOX_TIMEOUT_MS", &ok);
    return ok && fromEnvironment > 0 ? fromEnvironment : 15000;
}

QString describe(QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        return QStringLiteral("message box \"%1\": %2").arg(box->windowTitle(), box->text());
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle());
}

/// Closes every open modal window, innermost first; what they were, one per line.
QStringList closeAllModals() {
    QStringList closed;
    for (int i = 0; i < 32; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            break;
        closed << describe(modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        if (modal->isVisible())
            modal->hide();
    }
    return closed;
}

class ModalWatchdog : public QObject {
public:
    explicit ModalWatchdog(QObject* parent) : QObject(parent), m_limitMs(boxLimitMs()) {
        connect(&m_timer, &QTimer::timeout, this, &ModalWatchdog::check);
        m_timer.start(50);
    }

private:
    void check() {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return; // no windows in this program
        const QByteArray test = QTest::currentTestFunction();
        if (!m_failedIn.isEmpty()) {
            // The failed test is unwinding: every modal it still opens is closed at once.
            if (test == m_failedIn) {
                closeAllModals();
                return;
            }
            m_failedIn.clear();
        }
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            m_box = nullptr;
            return;
        }
        if (box != m_box) {
            m_box = box;
            m_since.start();
            return;
        }
        if (m_since.elapsed() < m_limitMs)
            return;
        m_box = nullptr;
        m_failedIn = test;
        const QString message = QStringLiteral("no answer within %1 ms; closed:\n  %2")
                                    .arg(m_limitMs)
                                    .arg(closeAllModals().join(QStringLiteral("\n  ")));
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    }

    QTimer m_timer;
    QPointer<QMessageBox> m_box;
    QElapsedTimer m_since;
    QByteArray m_failedIn;
    const int m_limitMs;
};

void startWatchdog() {
    new ModalWatchdog(QCoreApplication::instance());
}

Q_COREAPP_STARTUP_FUNCTION(startWatchdog)

} // namespace
} // namespace korva::test
