#include "Application.h"

#include "Error.h"
#include "platform/ui/Fonts.h"

#include <QApplication>
#include <QMessageBox>

namespace korva::app {

namespace {

// A plain pointer, not a static owner: the instance must never be destroyed by static destruction,
// which runs after the host's QApplication (or, in a library, other static data) is gone.
Application*& slot() {
    static Application* instance = nullptr;
    return instance;
}

// A library loaded into a process without a Qt application brings its own.
void ensureQApplication() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "korva";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives as long as the process
}

void showFallback(const QString& text) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QMessageBox::critical(QApplication::activeWindow(), QString(), text);
    else
        qWarning("%s", qPrintable(text));
}

} // namespace

Application::Application() {
    ensureQApplication();
    ui::installFontSubstitutions();
    m_owner = std::make_unique<QWidget>();
    m_owner->setObjectName(QStringLiteral("Application"));
    m_owner->setAttribute(Qt::WA_QuitOnClose, false);
}

Application::~Application() = default;

Application& Application::instance() {
    if (!slot())
        slot() = new Application();
    return *slot();
}

void Application::destroy() {
    delete std::exchange(slot(), nullptr);
}
bool Application::exists() {
    return slot() != nullptr;
}
QWidget* Application::owner() const {
    return m_owner.get();
}
void Application::setExceptionHandler(ExceptionHandler handler) {
    m_handler = std::move(handler);
}
const Application::ExceptionHandler& Application::exceptionHandler() const {
    return m_handler;
}

void Application::handleCurrentException() noexcept {
    try {
        throw;
    } catch (const SilentAbort&) {
        // the user was already told
    } catch (const std::exception& e) {
        handleException(e);
    } catch (...) {
        handleException(Error(QStringLiteral("Unknown exception")));
    }
}

void Application::handleException(const std::exception& error) noexcept {
    try {
        if (exists() && instance().m_handler)
            instance().m_handler(error);
        else
            showFallback(QString::fromUtf8(error.what()));
    } catch (...) { // a failing handler must not take the host down
        showFallback(QString::fromUtf8(error.what()));
    }
}

} // namespace korva::app
