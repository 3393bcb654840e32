#pragma once

#include <QString>
#include <exception>
#include <utility>

// The application's one error handler. A handler that fails throws; the
// failure ends that handler only and is shown here, captioned with the
// application title, and the event loop goes on.
namespace ErrorHandler {

// The text as the error box shows it: a full stop is added when the
// message's last character sorts after ".".
QString boxText(const QString &message);

// Shows the exception currently being handled (call inside a catch block).
void reportCurrent() noexcept;

// Runs one handler and reports whatever it throws.
template <class F> void guarded(F &&handler) noexcept
{
    try {
        std::forward<F>(handler)();
    } catch (...) {
        reportCurrent();
    }
}

// A slot for connect(): runs the window's handler through guarded().
template <class Form> auto slot(Form *form, void (Form::*handler)())
{
    return [form, handler] { guarded([&] { (form->*handler)(); }); };
}

} // namespace ErrorHandler
