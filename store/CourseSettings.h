#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The course settings file korvent.ini in a course folder (INI, UTF-8).
// Each section has its own pair of functions, so that sections stay
// independent of each other.
class CourseSettings {
public:
    static constexpr auto FileName = "korvent.ini";

    explicit CourseSettings(const QString &courseDir);

    QString filePath() const { return m_path; }
    bool exists() const;

    // [database]: where the course database lives when it is not the
    // course folder's db1.sqlite. Never holds a password: the client
    // library's own means supply it (~/.pgpass, PGPASSFILE, peer or
    // certificate authentication).
    struct Database {
        QString driver = QStringLiteral("postgresql");
        QString host;
        int port = 5432;
        QString dbname;
        QString user;
        QString sslmode;

        // "user@host:port/dbname", for messages; never a secret.
        QString displayName() const;
        // Reads postgresql://USER@HOST:PORT/DBNAME (user and port optional).
        // Throws AppError on anything else, a password in it included.
        static Database fromUri(const QString &uri);

        bool operator==(const Database &) const = default;
    };

    // Whether there is a [database] section at all (never throws).
    bool hasDatabase() const;
    // The [database] section, or nothing when the course uses db1.sqlite.
    // Throws AppError naming the file when the section is unusable.
    std::optional<Database> database() const;
    // Writes the [database] section; throws AppError when it cannot.
    void setDatabase(const Database &database);

    // [course]: what the sign-in window and the status bar show of the course.
    struct Course {
        QString title;
        QString subtitle; // e.g. the audience
        QString credits; // the authors, one line each
        QString place; // place and year
        QString picture; // a complete sign-in picture, relative to the course folder; empty to draw one
        bool operator==(const Course &) const = default;

        // The credits' lines.
        QStringList creditsLines() const;
        // The credits on one line, for the status bar.
        QString creditsLine() const;
    };

    // The [course] section, or nothing when the course has none.
    std::optional<Course> course() const;
    // Writes the [course] section; throws AppError when it cannot.
    void setCourse(const Course &course);

private:
    QString m_path;
};
