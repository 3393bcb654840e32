/*
 * Sets up the course data module. It opens one database connection under a name unique to this
 * object, either to a server named by the course folder's settings or to the database file, and
 * then creates, configures and opens the three tables on that connection. If any step throws
 * AppError, the tables and the connection are torn down again and a StartupError naming the
 * database's location is thrown. The destructor closes the tables, deletes them and then removes
 * the connection.
 */
#include "Unit2.h"

#include "AppError.h"
#include "CourseDatabase.h"
#include "CourseSettings.h"
#include "Journal.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>

using namespace Qt::StringLiterals;

TDataModule2 *DataModule2 = nullptr;

namespace {
// A new serial for each module keeps two live modules from sharing or replacing one connection;
// the first is named korvent-course-1.
int g_connectionSerial = 0;
}

TDataModule2::TDataModule2(QObject *parent)
    : TDataModule2(QDir::current().filePath(QString::fromLatin1(CourseDatabase::FileName)), parent)
{ }

TDataModule2::TDataModule2(const QString &databasePath, QObject *parent)
    : QObject(parent)
    , m_connectionName(u"korvent-course-%1"_s.arg(++g_connectionSerial))
{
    setObjectName(u"DataModule2"_s);
    // The location named in a start-up error; when a server is used it becomes the settings file
    // instead.
    QString where = QFileInfo(databasePath).absoluteFilePath();
    try {
        // The course folder's settings may put its database on a server.
        const CourseSettings settings(QFileInfo(databasePath).absolutePath());
        if (const auto server = settings.database()) {
            where = settings.filePath();
            CourseDatabase::openServerConnection(*server, m_connectionName);
        } else {
            CourseDatabase::openConnection(where, m_connectionName);
        }
        Turok = new Table(m_connectionName, u"urok"_s, this);
        Turok->setObjectName(u"Turok"_s);
        Tjurnal = new Table(m_connectionName, u"jurnal"_s, this);
        Tjurnal->setObjectName(u"Tjurnal"_s);
        // A student only appends to the journal: its rows are read when the
        // teacher's windows or a report first look at them.
        Tjurnal->setReadOnDemand(true);
        // These fields are checked when Tjurnal opens, so a mismatch throws inside this try block.
        Tjurnal->setDeclaredFields({
            { Journal::Field::Key, Table::FieldKind::AutoInc },
            { Journal::Field::Topic, Table::FieldKind::Text },
            { Journal::Field::Date, Table::FieldKind::Date },
            { Journal::Field::Points, Table::FieldKind::Integer },
            { Journal::Field::Name, Table::FieldKind::Text },
            { Journal::Field::Group, Table::FieldKind::Text },
        });
        Tpas = new Table(m_connectionName, u"pas"_s, this);
        Tpas->setObjectName(u"Tpas"_s);
        DataModuleCreate();
    } catch (const AppError &e) {
        delete Turok;
        delete Tjurnal;
        delete Tpas;
        Turok = Tjurnal = Tpas = nullptr;
        // The tables are deleted before the connection is removed; passing false looks the
        // connection up without opening it.
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw StartupError(u"%1: %2"_s.arg(where, e.message()));
    }
}

TDataModule2::~TDataModule2()
{
    // Pending rows are dropped by closing before the tables are deleted.
    DataModuleDestroy();
    delete Turok;
    delete Tjurnal;
    delete Tpas;
    QSqlDatabase::database(m_connectionName, false).close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void TDataModule2::DataModuleCreate()
{
    Turok->open();
    Tjurnal->open();
    Tpas->open();
}

void TDataModule2::DataModuleDestroy()
{
    // A row still being edited is dropped, as when a table closes.
    if (Turok) {
        Turok->close();
    }
    if (Tjurnal) {
        Tjurnal->close();
    }
    if (Tpas) {
        Tpas->close();
    }
}
