#pragma once

#include "Table.h"

#include <QObject>

// The data module: owns the course database connection and the three tables.
// Creating it opens the database in the current directory; any failure there
// is fatal for the program (see StartupError).
class TDataModule2 : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDataModule2)

public:
    // Opens the course database of the current directory (db1.sqlite, or
    // the server its korvent.ini names), then Turok, Tjurnal, Tpas.
    explicit TDataModule2(QObject *parent = nullptr);
    // Opens the database file at this path instead (tests, tools); a
    // korvent.ini beside it still names a server to use instead.
    explicit TDataModule2(const QString &databasePath, QObject *parent = nullptr);
    ~TDataModule2() override;

    Table *Turok = nullptr;
    Table *Tjurnal = nullptr;
    Table *Tpas = nullptr;

private:
    void DataModuleCreate();
    void DataModuleDestroy();

    QString m_connectionName;
};

extern TDataModule2 *DataModule2;

// A start-up failure that ends the program before any window shows.
class StartupError : public std::exception {
public:
    explicit StartupError(QString message)
        : m_message(std::move(message))
    { }
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return "startup error"; }

private:
    QString m_message;
};
