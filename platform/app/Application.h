#pragma once

#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace korva::app {

/// The library's application object: a hidden owner widget that owns every window and data module,
/// and the routing of exceptions that escape an event handler.
class Application {
public:
    using ExceptionHandler = std::function<void(const std::exception&)>;

    /// The one instance, created on first use (with a QApplication when the process has none).
    static Application& instance();
    /// Destroys the instance and everything its owner widget owns. Nothing else does: an instance left
    /// alive at process exit is left on purpose (no Qt object is destroyed by static destruction).
    static void destroy();
    static bool exists();

    /// Hidden parent of every window and data module of the library.
    QWidget* owner() const;

    /// The handler that shows escaped exceptions; until one is set a plain message box shows them.
    void setExceptionHandler(ExceptionHandler handler);
    const ExceptionHandler& exceptionHandler() const;

    /// Runs fn, catching everything: SilentAbort is dropped, anything else goes to the handler.
    template <class F> static void guard(F&& fn) noexcept {
        try {
            std::forward<F>(fn)();
        } catch (...) {
            handleCurrentException();
        }
    }
    /// A copy of fn that runs through guard(), for connecting to signals, events and timers.
    template <class F> static auto guarded(F fn) {
        return [fn = std::move(fn)](auto&&... args) mutable {
            guard([&] { fn(std::forward<decltype(args)>(args)...); });
        };
    }
    /// Routes the exception being handled (call inside a catch block).
    static void handleCurrentException() noexcept;
    /// Routes one exception to the installed handler, or to the fallback box.
    static void handleException(const std::exception& error) noexcept;

private:
    Application();
    ~Application();

    std::unique_ptr<QWidget> m_owner;
    ExceptionHandler m_handler;
};

} // namespace korva::app
