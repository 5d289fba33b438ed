#pragma once
// The desktop platform's form events as virtual handlers of a QDialog. A derived window overrides the
// handler of the same name and calls the base one first where the base behaviour is wanted.
//
//   auto editor = korva::framework::makeForm<TF_MyDetail>(this);   // FormCreate has run
//   editor->exec();                                                 // FormShow, FormActivate, FormClose
//                                                                   // FormDestroy when editor goes
#include "platform/app/Application.h"

#include <QAbstractButton>
#include <QDialog>

#include <functional>
#include <memory>
#include <type_traits>

namespace korva::framework {

/// What a close does once FormClose has run: stay open, or hide (ending a modal run).
enum class CloseAction { None, Hide };

class Form : public QDialog {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    /// Builds a T and runs its FormCreate once the whole object exists.
    template <class T, class... A> static T* create(A&&... args) {
        static_assert(std::is_base_of_v<Form, T>);
        T* form = new T(std::forward<A>(args)...);
        form->runFormCreate();
        return form;
    }
    /// Runs FormDestroy (once) and deletes the window.
    static void release(Form* form) noexcept;

    /// The handler run when the window is shown; FormShow unless a window removed or replaced it.
    std::function<void(QObject* sender)> OnShow;

    /// Sets the modal result and closes the ordinary way, so FormClose may still keep the window open.
    void done(int result) override;

    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormActivate() {}
    /// Runs on every close (button, Esc, system menu, modal result); action None keeps the window open.
    virtual void FormClose(CloseAction& action) { (void)action; }
    virtual void FormDestroy() {}

protected:
    /// Connects a button's click to a handler that runs through Application::guard.
    template <class F> void onClick(QAbstractButton* button, F handler) {
        connect(button, &QAbstractButton::clicked, this,
                [handler = std::move(handler)] { korva::app::Application::guard(handler); });
    }
    /// Sets every visible text again (the language changed).
    virtual void retranslateUi() {}

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void runFormCreate();
    void runFormDestroy() noexcept;

    int m_pendingResult = Rejected;
    bool m_destroyed = false;
};

/// Releases a window through Form::release, so its FormDestroy runs.
struct FormDeleter {
    void operator()(Form* form) const noexcept { Form::release(form); }
};
template <class T> using FormPtr = std::unique_ptr<T, FormDeleter>;

/// Form::create wrapped for scoped ownership: the window is released on every path.
template <class T, class... A> FormPtr<T> makeForm(A&&... args) {
    return FormPtr<T>(Form::create<T>(std::forward<A>(args)...));
}

} // namespace korva::framework
