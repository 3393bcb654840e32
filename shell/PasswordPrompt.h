#pragma once

#include <QString>

// Asks for a new password on the terminal (without echo) or reads it from
// standard input: typed twice, the two must match.
namespace PasswordPrompt {
// Throws AppError when the two differ or input ends.
QString askTwice();
} // namespace PasswordPrompt
