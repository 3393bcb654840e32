/*
 * Provides the message sink reached through Messages::instance(): real modal boxes parented to the
 * active window, unless setInstance() has put another sink in place.
 */
#include "Messages.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// The boxes the user actually sees.
class BoxMessages : public Messages {
public:
    void error(const QString &text) override
    {
        QMessageBox::critical(QApplication::activeWindow(), caption(), text, QMessageBox::Ok);
    }

    void inform(const QString &text) override
    {
        // No icon, unlike error(); exec() blocks until the user closes the box.
        QMessageBox box(QMessageBox::NoIcon, caption(), text, QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    }

    bool confirm(const QString &text) override
    {
        return QMessageBox::question(
                   QApplication::activeWindow(), caption(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    }

private:
    // The application title; the display name falls back to the application name.
    static QString caption() { return QGuiApplication::applicationDisplayName(); }
};

// Not owned or deleted here; the caller keeps it alive until setInstance(nullptr).
Messages *s_override = nullptr;

} // namespace

Messages &Messages::instance()
{
    // Built on first use and kept even while an override is set, so clearing the override brings
    // the boxes back.
    static BoxMessages boxes;
    return s_override ? *s_override : boxes;
}

void Messages::setInstance(Messages *messages)
{
    s_override = messages;
}
