#pragma once

#include <QByteArray>
#include <QString>

// The pages a new course starts with: the start page zas.mht and the about
// page help.mht, web archives in Windows-1251 like those office suites save,
// carrying the course's title. The teacher replaces them with her own.
namespace CourseTemplate {

QByteArray startPage(const QString &title);
QByteArray aboutPage(const QString &title);

// Writes the two pages where the course has none yet, and the [course]
// section with the title where it has none. Throws AppError when it cannot.
void write(const QString &courseDir, const QString &title);

} // namespace CourseTemplate
