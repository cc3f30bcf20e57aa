#include "Sqlite.h"

#include <QFile>

#include <sqlite3.h>

#include <utility>

namespace kvilbro::sqlite {

static_assert(Ok == SQLITE_OK && GeneralError == SQLITE_ERROR && Permission == SQLITE_PERM && Busy == SQLITE_BUSY &&
              Locked == SQLITE_LOCKED && NoMemory == SQLITE_NOMEM && ReadOnly == SQLITE_READONLY &&
              Interrupted == SQLITE_INTERRUPT && InputOutput == SQLITE_IOERR && Corrupt == SQLITE_CORRUPT &&
              Full == SQLITE_FULL && CannotOpen == SQLITE_CANTOPEN && Constraint == SQLITE_CONSTRAINT &&
              Authorization == SQLITE_AUTH && Format == SQLITE_FORMAT && NotADatabase == SQLITE_NOTADB &&
              Row == SQLITE_ROW && Done == SQLITE_DONE);
static_assert(int(Connection::Flag::ReadOnly) == SQLITE_OPEN_READONLY &&
              int(Connection::Flag::ReadWrite) == SQLITE_OPEN_READWRITE &&
              int(Connection::Flag::Create) == SQLITE_OPEN_CREATE && int(Connection::Flag::Uri) == SQLITE_OPEN_URI &&
              int(Connection::Flag::FullMutex) == SQLITE_OPEN_FULLMUTEX);

namespace {

QString fromEngine(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

QString codeText(int code)
{
    return fromEngine(sqlite3_errstr(code));
}

// ---------------------------------------------------------------- Connection

Connection& Connection::operator=(Connection&& other) noexcept
{
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

int Connection::open(const QString& name, Flags flags)
{
    close();
    return sqlite3_open_v2(QFile::encodeName(name).constData(), &db_, int(flags), nullptr);
}

void Connection::close()
{
    // Every statement is finalized first by its owner; close_v2 would
    // otherwise leave the connection half open.
    sqlite3_close(std::exchange(db_, nullptr));
}

int Connection::errorCode() const
{
    return sqlite3_errcode(db_);
}

QString Connection::errorText() const
{
    // Without a connection the engine says "out of memory", the only reason it has none.
    return fromEngine(sqlite3_errmsg(db_));
}

int Connection::systemError() const
{
    return sqlite3_system_errno(db_);
}

int Connection::exec(const QString& sql)
{
    return sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
}

void Connection::refuseCodeInFiles()
{
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
}

void Connection::useExtendedCodes()
{
    sqlite3_extended_result_codes(db_, 1);
}

void Connection::setBusyTimeout(int milliseconds)
{
    sqlite3_busy_timeout(db_, milliseconds);
}

void Connection::setProgressHandler(int instructions, int (*handler)(void*), void* context)
{
    sqlite3_progress_handler(db_, instructions, handler, context);
}

void Connection::keepJournalOnClose()
{
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

int Connection::checkpoint(const QString& schema)
{
    return sqlite3_wal_checkpoint_v2(db_, schema.toUtf8().constData(), SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

qint64 Connection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(db_);
}

int Connection::changes() const
{
    return sqlite3_changes(db_);
}

std::optional<ColumnInfo> Connection::columnInfo(const QString& schema, const QString& table,
                                                 const QString& column) const
{
    const char* type = nullptr;
    const char* collation = nullptr;
    int notNull = 0, primaryKey = 0, autoIncrement = 0;
    const QByteArray s = schema.toUtf8(), t = table.toUtf8(), c = column.toUtf8();
    if (sqlite3_table_column_metadata(db_, s.constData(), t.constData(), c.constData(), &type, &collation, &notNull,
                                      &primaryKey, &autoIncrement) != SQLITE_OK)
        return std::nullopt;
    return ColumnInfo{fromEngine(type), fromEngine(collation), primaryKey != 0, autoIncrement != 0};
}

// ---------------------------------------------------------------- Statement

Statement::Statement(Connection& db, const QString& sql, Lifetime lifetime)
{
    const QByteArray utf8 = sql.toUtf8();
    prepared_ = sqlite3_prepare_v3(db.db_, utf8.constData(), int(utf8.size()),
                                   lifetime == Lifetime::Persistent ? SQLITE_PREPARE_PERSISTENT : 0, &stmt_, nullptr);
    if (prepared_ != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), prepared_(std::exchange(other.prepared_, GeneralError))
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
        prepared_ = std::exchange(other.prepared_, GeneralError);
    }
    return *this;
}

void Statement::bindNull(int index)
{
    sqlite3_bind_null(stmt_, index);
}

void Statement::bindInt(int index, qint64 value)
{
    sqlite3_bind_int64(stmt_, index, value);
}

void Statement::bindDouble(int index, double value)
{
    sqlite3_bind_double(stmt_, index, value);
}

void Statement::bindText(int index, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void Statement::bindBlob(int index, const QByteArray& value)
{
    sqlite3_bind_blob(stmt_, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
}

int Statement::step()
{
    return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR;
}

void Statement::reset()
{
    sqlite3_reset(stmt_);
}

void Statement::clearBindings()
{
    sqlite3_clear_bindings(stmt_);
}

Type Statement::type(int column) const
{
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Float;
    case SQLITE_TEXT:
        return Type::Text;
    case SQLITE_BLOB:
        return Type::Blob;
    default:
        return Type::Null;
    }
}

qint64 Statement::columnInt(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

double Statement::columnDouble(int column) const
{
    return sqlite3_column_double(stmt_, column);
}

QString Statement::columnText(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt_, column));
}

QByteArray Statement::columnBlob(int column) const
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    return QByteArray(data, sqlite3_column_bytes(stmt_, column));
}

QVariant Statement::column(int column) const
{
    switch (type(column)) {
    case Type::Null:
        return QVariant();
    case Type::Integer:
        return QVariant(columnInt(column));
    case Type::Float:
        return QVariant(columnDouble(column));
    case Type::Blob:
        return QVariant(columnBlob(column));
    case Type::Text:
        break;
    }
    return QVariant(columnText(column));
}

// ---------------------------------------------------------------- Backup

Backup::Backup(Connection& target, Connection& source, const QString& sourceSchema)
    : backup_(sqlite3_backup_init(target.db_, "main", source.db_, sourceSchema.toUtf8().constData()))
{
}

int Backup::step()
{
    return backup_ ? sqlite3_backup_step(backup_, -1) : SQLITE_ERROR;
}

int Backup::finish()
{
    return backup_ ? sqlite3_backup_finish(std::exchange(backup_, nullptr)) : SQLITE_OK;
}

} // namespace kvilbro::sqlite
