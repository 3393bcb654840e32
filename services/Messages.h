#pragma once

#include <QString>
#include <QStringList>

// Every message box of the program goes through this interface, so that
// tests can read what would have been shown instead of clicking boxes.
class Messages {
public:
    virtual ~Messages() = default;

    // An error box: error icon, one OK button, captioned with the application title.
    virtual void error(const QString &text) = 0;
    // A plain box with an OK button that waits until it is dismissed.
    virtual void inform(const QString &text) = 0;
    // A yes/no question; true for yes.
    virtual bool confirm(const QString &text) = 0;

    static Messages &instance();
    // Replaces the sink (tests); pass nullptr to restore the default boxes.
    static void setInstance(Messages *messages);
};

// A sink that records messages and answers questions with a preset reply.
class RecordingMessages : public Messages {
public:
    void error(const QString &text) override { errors.append(text); }
    void inform(const QString &text) override { infos.append(text); }
    bool confirm(const QString &text) override
    {
        questions.append(text);
        return reply;
    }

    QStringList errors;
    QStringList infos;
    QStringList questions;
    bool reply = true;

    void clear()
    {
        errors.clear();
        infos.clear();
        questions.clear();
    }
};
