#include "tests/support/MessageBoxAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDialog>

#include <algorithm>

namespace korva::test {

namespace {

QString plain(QString caption) {
    return caption.remove(QLatin1Char('&'));
}

QAbstractButton* buttonWithCaption(QMessageBox* box, const QString& caption) {
    for (QAbstractButton* button : box->buttons())
        if (plain(button->text()) == plain(caption))
            return button;
    return nullptr;
}

} // namespace

MessageBoxAnswerer::MessageBoxAnswerer(std::vector<QMessageBox::StandardButton> answers, int timeoutMs) {
    for (QMessageBox::StandardButton button : answers)
        m_answers.push_back({button, {}});
    start(timeoutMs);
}

MessageBoxAnswerer::MessageBoxAnswerer(QMessageBox::StandardButton answer, int timeoutMs)
    : MessageBoxAnswerer(std::vector<QMessageBox::StandardButton>{answer}, timeoutMs) {}

MessageBoxAnswerer::MessageBoxAnswerer(const QStringList& captions, int timeoutMs) {
    for (const QString& caption : captions)
        m_answers.push_back({QMessageBox::NoButton, caption});
    start(timeoutMs);
}

void MessageBoxAnswerer::start(int timeoutMs) {
    m_deadline = QDateTime::currentMSecsSinceEpoch() + timeoutMs;
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &MessageBoxAnswerer::poll);
    m_timer.start();
}

void MessageBoxAnswerer::poll() {
    if (done() || QDateTime::currentMSecsSinceEpoch() > m_deadline) {
        m_timer.stop();
        return;
    }
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box == m_last || !box->isVisible())
        return;
    const Answer& answer = m_answers[m_next];
    QAbstractButton* button =
        answer.caption.isEmpty() ? box->button(answer.button) : buttonWithCaption(box, answer.caption);
    if (!button)
        return;
    SeenBox seen{box->windowTitle(), box->text(), box->icon(), {}, button->text()};
    QList<QAbstractButton*> buttons = box->buttons();
    std::stable_sort(buttons.begin(), buttons.end(), [box](QAbstractButton* a, QAbstractButton* b) {
        return unsigned(box->standardButton(a)) - 1 < unsigned(box->standardButton(b)) - 1;
    });
    for (QAbstractButton* b : buttons)
        seen.buttons << b->text();
    m_seen.push_back(seen);
    m_last = box;
    ++m_next;
    button->click();
}

void whenModalOpens(std::function<void(QWidget*)> action, int timeoutMs, bool skipMessageBoxes) {
    auto* timer = new QTimer(qApp);
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + timeoutMs;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, deadline, skipMessageBoxes, action = std::move(action)] {
                         QWidget* modal = QApplication::activeModalWidget();
                         const bool wanted = modal && modal->isVisible() &&
                                             !(skipMessageBoxes && qobject_cast<QMessageBox*>(modal));
                         if (!wanted && QDateTime::currentMSecsSinceEpoch() <= deadline)
                             return;
                         timer->stop();
                         timer->deleteLater();
                         if (wanted)
                             action(modal);
                     });
    timer->start();
}

} // namespace korva::test
