#pragma once

#include "util/Outcome.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

// What every database of the program shares: questionnaire databases are SQLite files, and a
// campaign lives either in an SQLite file or on a PostgreSQL server. The differences between the
// two are kept here and nowhere else.
namespace util::sql {

enum class Dialect { Sqlite, PostgreSql };

// The kinds of column the program's tables use, each mapped to the dialect's own type.
enum class ColumnType { Integer, BigInteger, Real, Text, Boolean, DateTime, Blob };

// True for "postgresql://..." or "postgres://...": a database on a server, not a file.
bool IsServerLocation(const QString& location);
// The location as it may be shown or written to a log: a server URI without its password.
QString PrintableLocation(const QString& location);

// A connection of its own to one database, closed when it goes. Connections are not shared: each
// load or save opens one, so that two documents never step into each other's transactions.
class Connection {
public:
    enum class Mode { ReadWrite, ReadOnly };

    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // `location` is an SQLite file, which must exist unless `create` is set, or a server URI:
    // postgresql://user:password@host:port/database?option=value&..., where the host may be a
    // socket folder given as ?host=/path. Another program's transaction is waited for up to 30 s.
    Outcome Open(const QString& location, Mode mode = Mode::ReadWrite, bool create = false);
    void Close();
    bool IsOpen() const { return m_db.isOpen(); }

    QSqlDatabase& Database() { return m_db; }
    Dialect GetDialect() const { return m_dialect; }
    const QString& Location() const { return m_location; }

    // Runs one statement; the reason on failure is the database's.
    Outcome Exec(const QString& sql);
    // A query on this connection, forward-only.
    QSqlQuery Query();

    // --- dialect differences ---
    QString Quote(const QString& identifier) const;
    QString TypeName(ColumnType type) const;
    // The table names, and the column names of one table in declaration order (empty when the
    // table does not exist); compared without regard to case, as both engines do.
    QStringList Tables();
    QStringList Columns(const QString& table);
    bool HasTable(const QString& table);
    bool HasColumn(const QString& table, const QString& column);
    // An INSERT that replaces the row with the same key.
    QString InsertOrReplace(const QString& table, const QStringList& columns,
                            const QStringList& keyColumns) const;

private:
    friend class Transaction;

    QSqlDatabase m_db;
    Dialect m_dialect = Dialect::Sqlite;
    QString m_location;
    int m_transactionDepth = 0; // transactions and savepoints open on this connection
};

// A transaction that rolls back unless committed. Nested ones become savepoints, so that a
// part saved on its own and the same part saved within a whole save behave alike.
class Transaction {
public:
    // A transaction that writes takes SQLite's write lock at once: one that read first could not
    // take it later while another program writes, and would fail at once instead of waiting.
    enum class Kind { Write, Read };
    explicit Transaction(Connection& connection, Kind kind = Kind::Write)
        : m_connection(connection), m_kind(kind) {}
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Outcome Begin();
    Outcome Commit();
    void Rollback();

private:
    Connection& m_connection;
    Kind m_kind;
    QString m_savepoint; // empty for the outermost transaction
    bool m_active = false;
};

// The value that stores `text` as it is. SQLite reads a UTF-16 text's first character as a
// byte order mark when it is U+FEFF or U+FFFE: it drops it, and for U+FFFE reverses the bytes of
// all that follows. A mark of our own in front is the one it drops.
QVariant TextValue(const QString& text, Dialect dialect);

// A prepared statement run once per row: the program inserts captions by the million.
class Inserter {
public:
    Inserter(Connection& connection, const QString& sql);
    template <class... Values> bool Row(const Values&... values) {
        if (!m_ok)
            return false;
        int index = 0;
        (m_query.bindValue(index++, Bind(values)), ...);
        m_ok = m_query.exec();
        return m_ok;
    }
    Outcome Result() const;

private:
    // A null QString would be bound as NULL; an empty text is a text.
    template <class T> static QVariant Bind(const T& value) { return QVariant::fromValue(value); }
    QVariant Bind(const QString& value) const {
        return value.isNull() ? QVariant(QString(QLatin1String(""))) : TextValue(value, m_dialect);
    }
    static QVariant Bind(const QVariant& value) { return value; }

    QSqlQuery m_query;
    Dialect m_dialect;
    bool m_ok = false;
};

} // namespace util::sql
