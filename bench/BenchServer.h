#pragma once

// A course uploaded to a PostgreSQL server the benchmark starts itself, with
// the tests' helper.
#include "CourseUpload.h"
#include "PgTestServer.h"
#include "TestCourse.h"

#include <QElapsedTimer>

#include <cstdio>
#include <optional>

namespace BenchServer {

// Starts the server and uploads the course file to a database "bench" there,
// analysed; gives its address, or nothing when the server did not start.
inline std::optional<CourseSettings::Database> upload(PgTestServer &server, const QString &databaseFile)
{
    using namespace Qt::StringLiterals;
    if (!server.start() || !server.createDatabase(u"bench"_s)) {
        std::fprintf(stderr, "%s\n", qPrintable(server.error()));
        return std::nullopt;
    }
    const CourseSettings::Database address = testServerAddress(server, u"bench"_s);
    QElapsedTimer timer;
    timer.start();
    CourseUpload::upload(databaseFile, address);
    std::printf("course uploaded to the server in %lld ms\n", static_cast<long long>(timer.elapsed()));
    server.psql(u"VACUUM ANALYZE"_s, u"bench"_s);
    return address;
}

} // namespace BenchServer
