/*
 * Reads a new password twice from standard input and returns it only when both entries match,
 * throwing AppError otherwise. readLine does all the reading, hiding the echo only when input
 * comes from a terminal; askTwice calls it twice in order.
 */
#include "PasswordPrompt.h"

#include "AppError.h"

#include <cstdio>
#include <string>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString readLine(const char *prompt)
{
    const bool terminal = isatty(STDIN_FILENO);
    termios saved {};
    if (terminal) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH drops anything typed before the prompt, so earlier keystrokes cannot end up in
        // the password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    int c;
    bool any = false;
    while ((c = std::getchar()) != EOF) {
        any = true;
        if (c == '\n') {
            break;
        }
        line.push_back(char(c));
    }
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    // This is false only when input ends before a single character. A bare Enter still counts and
    // yields an empty password.
    if (!any) {
        throw AppError(u"Пароль не введён"_s);
    }
    // Strips the carriage return that CRLF input leaves before the newline.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return QString::fromStdString(line);
}

} // namespace

namespace PasswordPrompt {

QString askTwice()
{
    const QString first = readLine("Пароль преподавателя: ");
    const QString second = readLine("Повторите пароль: ");
    if (first != second) {
        throw AppError(u"Пароли не совпадают"_s);
    }
    return first;
}

} // namespace PasswordPrompt
