#include "ErrorHandler.h"

#include "AppError.h"
#include "Messages.h"

#include <QDebug>

using namespace Qt::StringLiterals;

QString ErrorHandler::boxText(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void ErrorHandler::reportCurrent() noexcept
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return;

    QString text;
    try {
        std::rethrow_exception(current);
    } catch (const AppError &e) {
        text = e.message();
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = u"Произошла неизвестная ошибка"_s;
    }

    // The box is the last resort: a failure while showing it must not
    // escape into the event loop.
    try {
        Messages::instance().error(boxText(text));
    } catch (...) {
        qWarning().noquote() << "Could not show the error:" << text;
    }
}
