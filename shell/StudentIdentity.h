#pragma once

#include <QString>

// Who is signed in: the current texts of the sign-in window's name and group
// boxes, read at the moment a journal row is written. An empty name means
// nobody signed in.
namespace StudentIdentity {

QString name();
QString group();

} // namespace StudentIdentity
