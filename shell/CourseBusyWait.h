#pragma once

#include <QString>

// Start-up while another program holds the course database locked: instead
// of waiting out the busy timeout with nothing on screen, a window says the
// course is busy and that Korvent waits, and lets the user give up.
namespace CourseBusyWait {

// Returns true as soon as the database file can be read, at once (and
// without a window) when it is free; false when the user gives up, with
// what kept it busy in *reason.
bool waitUntilFree(const QString &databasePath, QString *reason);

// How often the lock is tried again while the window shows.
inline constexpr int RetryMs = 250;

} // namespace CourseBusyWait
