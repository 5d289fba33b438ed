#include "framework/Form.h"

#include "platform/app/Application.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include <utility>

namespace korva::framework {

using korva::app::Application;

Form::Form(QWidget* parent) : QDialog(parent) {
    // The library lives inside the host: closing one of its windows never ends the host's loop.
    setAttribute(Qt::WA_QuitOnClose, false);
    OnShow = [this](QObject*) { FormShow(); };
}

Form::~Form() = default;

void Form::release(Form* form) noexcept {
    if (!form)
        return;
    form->runFormDestroy();
    delete form;
}

void Form::runFormCreate() {
    Application::guard([this] { FormCreate(); });
}

void Form::runFormDestroy() noexcept {
    if (m_destroyed)
        return;
    m_destroyed = true;
    Application::guard([this] { FormDestroy(); });
}

void Form::done(int result) {
    m_pendingResult = result;
    close();
}

void Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous() && OnShow)
        Application::guard([this] { OnShow(this); });
}

void Form::closeEvent(QCloseEvent* event) {
    CloseAction action = CloseAction::Hide;
    bool failed = true;
    Application::guard([&] {
        FormClose(action);
        failed = false;
    });
    const int result = std::exchange(m_pendingResult, int(Rejected));
    if (failed || action == CloseAction::None) {
        event->ignore();
        return;
    }
    event->accept();
    QDialog::done(result); // hides the window and ends a modal run
}

void Form::keyPressEvent(QKeyEvent* event) {
    // Esc closes a window only through a shortcut of its own (an exit menu item).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Form::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

bool Form::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowActivate:
        Application::guard([this] { FormActivate(); });
        break;
    case QEvent::DeferredDelete:
        runFormDestroy();
        break;
    default:
        break;
    }
    return QDialog::event(event);
}

} // namespace korva::framework
