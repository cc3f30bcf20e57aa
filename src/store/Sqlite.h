#pragma once

// The program's one door to the SQLite engine: a connection, its prepared
// statements and its online backup. Nothing here throws: every call that can
// fail gives the engine's result code, and the connection its error text, so
// each caller words the failure for its own reader.

#include <QByteArray>
#include <QFlags>
#include <QString>
#include <QVariant>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_backup;

namespace kvilbro::sqlite {

// The engine's result codes the program tells apart (the .cpp checks each
// against the engine's own). An extended code carries its primary code in its
// low byte: compare primary(code).
enum Code : int {
    Ok = 0,
    GeneralError = 1,
    Permission = 3,
    Busy = 5,
    Locked = 6,
    NoMemory = 7,
    ReadOnly = 8,
    Interrupted = 9,
    InputOutput = 10,
    Corrupt = 11,
    Full = 13,
    CannotOpen = 14,
    Constraint = 19,
    Authorization = 23,
    Format = 24,
    NotADatabase = 26,
    Row = 100,
    Done = 101,
};

constexpr int primary(int code)
{
    return code & 0xff;
}

// The engine's own short text for a code, for when no connection is at hand.
QString codeText(int code);

// The storage class of one value in a row.
enum class Type { Integer, Float, Text, Blob, Null };

// What a file says of one of a table's fields.
struct ColumnInfo {
    QString declaredType; // empty when none is declared
    QString collation;
    bool primaryKey = false;
    bool autoIncrement = false;
};

class Connection {
public:
    enum class Flag {
        ReadOnly = 0x1,
        ReadWrite = 0x2,
        Create = 0x4,
        Uri = 0x40, // the name may be a file: URI with its query
        FullMutex = 0x10000,
    };
    Q_DECLARE_FLAGS(Flags, Flag)

    Connection() = default;
    ~Connection() { close(); }
    Connection(Connection&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens `name`, a path in the file system's encoding (a URI with Flag::Uri).
    // On failure the connection stays open only to tell errorText(); it closes
    // with the object.
    int open(const QString& name, Flags flags);
    void close();
    bool isOpen() const { return db_ != nullptr; }

    // The last failure's code and the engine's words for it.
    int errorCode() const;
    QString errorText() const;
    // The operating system's errno behind the last failed file access.
    int systemError() const;

    // Runs every statement of `sql`; gives the result code.
    int exec(const QString& sql);

    // Nothing stored in a file may run: defensive mode, no triggers, no
    // views, no functions from the schema, no extensions.
    void refuseCodeInFiles();
    void useExtendedCodes();
    void setBusyTimeout(int milliseconds);
    // Called every `instructions` engine steps; a handler that returns
    // non-zero interrupts the running statement.
    void setProgressHandler(int instructions, int (*handler)(void*), void* context);
    // Closing then leaves a journal as it is instead of moving it into the file.
    void keepJournalOnClose();
    // Moves every row of the schema's journal into its file and empties the journal.
    int checkpoint(const QString& schema);

    qint64 lastInsertRowId() const;
    int changes() const;

    // Empty when the table or field is not there (errorText() says why).
    std::optional<ColumnInfo> columnInfo(const QString& schema, const QString& table, const QString& column) const;

private:
    friend class Statement;
    friend class Backup;
    sqlite3* db_ = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Connection::Flags)

class Statement {
public:
    enum class Lifetime {
        Once,       // used a few times and dropped
        Persistent, // kept in a cache for the connection's life
    };

    Statement() = default;
    // Prepares the first statement of `sql`; code() says whether that worked.
    Statement(Connection& db, const QString& sql, Lifetime lifetime = Lifetime::Once);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // False when it failed to prepare, or `sql` held nothing to run.
    bool isValid() const { return stmt_ != nullptr; }
    // The result of preparing it: Ok, or the failure the connection describes.
    int code() const { return prepared_; }

    void bindNull(int index);
    void bindInt(int index, qint64 value);
    void bindDouble(int index, double value);
    // Copied: the text need not outlive the call.
    void bindText(int index, const QString& value);
    void bindBlob(int index, const QByteArray& value);

    // Row, Done or a failure; one that is not valid gives GeneralError.
    int step();
    // Ready to run again from the start; the bound values stay.
    void reset();
    void clearBindings();

    Type type(int column) const;
    qint64 columnInt(int column) const;
    double columnDouble(int column) const;
    QString columnText(int column) const;
    QByteArray columnBlob(int column) const;
    // Null, a qint64, a double, a QByteArray or a QString, by the value's storage class.
    QVariant column(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
    int prepared_ = GeneralError;
};

// Copies one schema of a connection into the main schema of another, page by page.
class Backup {
public:
    Backup(Connection& target, Connection& source, const QString& sourceSchema);
    ~Backup() { finish(); }
    Backup(const Backup&) = delete;
    Backup& operator=(const Backup&) = delete;

    // False when it could not start: the target's errorText() says why.
    bool isValid() const { return backup_ != nullptr; }
    // Copies what remains: Done, or Busy/Locked to try again, or a failure.
    int step();
    // Ends the copy; gives Ok, or the failure the target's errorText() describes.
    int finish();

private:
    sqlite3_backup* backup_ = nullptr;
};

} // namespace kvilbro::sqlite
