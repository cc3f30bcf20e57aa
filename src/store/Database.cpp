#include "Database.h"

#include "CollectionLock.h"
#include "Error.h"
#include "FileCheck.h"
#include "StoreMessages.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

namespace kvilbro {

// ---------------------------------------------------------------- Statement

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), table_(other.table_), stmt_(other.stmt_), lock_(std::move(other.lock_))
{
    other.stmt_ = nullptr;
}

Statement::~Statement()
{
    if (stmt_) {
        stmt_->reset();
        stmt_->clearBindings();
    }
}

void Statement::bindNull(int index)
{
    stmt_->bindNull(index);
}

void Statement::bindInt(int index, qint64 value)
{
    stmt_->bindInt(index, value);
}

void Statement::bindText(int index, const QString& value)
{
    stmt_->bindText(index, value);
}

void Statement::bind(int index, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        bindNull(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Long:
        bindInt(index, value.toLongLong());
        return;
    case QMetaType::Double:
        stmt_->bindDouble(index, value.toDouble());
        return;
    case QMetaType::QByteArray:
        stmt_->bindBlob(index, value.toByteArray());
        return;
    default:
        bindText(index, value.toString());
    }
}

bool Statement::step()
{
    db_->startStep();
    const int rc = stmt_->step();
    if (rc == sqlite::Row)
        return true;
    if (rc == sqlite::Done)
        return false;
    db_->raise(table_, rc);
}

void Statement::run()
{
    while (step()) {
    }
}

bool Statement::isNull(int column) const
{
    return stmt_->type(column) == sqlite::Type::Null;
}

bool Statement::isText(int column) const
{
    return stmt_->type(column) == sqlite::Type::Text;
}

bool Statement::isInteger(int column) const
{
    return stmt_->type(column) == sqlite::Type::Integer;
}

qint64 Statement::columnInt(int column) const
{
    return stmt_->columnInt(column);
}

QString Statement::columnText(int column) const
{
    return stmt_->columnText(column);
}

QVariant Statement::column(int column) const
{
    return stmt_->column(column);
}

// ---------------------------------------------------------------- Database

namespace {

// Two names for one file, such as a hard link; stat opens neither.
bool sameFile(const QString& a, const QString& b)
{
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

namespace {

// Ordinary statements get this long; checking the files at start may take longer.
constexpr qint64 StepLimitMs = 20000;
constexpr qint64 OpeningLimitMs = 120000;

bool writable(const QString& path)
{
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    // The permission bits count even for a user the system lets write anyway.
    return ::stat(name.constData(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
           ::access(name.constData(), W_OK) == 0;
}

} // namespace

Database::Database(const QString& directory, Access access)
    : directory_(QDir(directory.isEmpty() ? QStringLiteral(".") : directory).absolutePath())
{
    filecheck::refuseUnfinishedImport(directory_);
    bool filesWritable = access == Access::AsAllowed && writable(directory_);
    for (const TableDef* def : TableDef::all()) {
        const QFileInfo info(filePath(def->id));
        if (!info.exists()) {
            throw Error(storemessages::missingFile(def->fileName, QDir::toNativeSeparators(info.absolutePath())),
                        Error::Kind::Engine);
        }
        if (!info.isFile()) {
            throw Error(storemessages::notAFile(QDir::toNativeSeparators(info.absoluteFilePath())),
                        Error::Kind::Engine);
        }
        if (filecheck::isParadoxTable(info.absoluteFilePath())) {
            throw Error(storemessages::paradoxTable(QDir::toNativeSeparators(info.absoluteFilePath())),
                        Error::Kind::Engine);
        }
        canonicalPaths_[index(def->id)] = info.canonicalFilePath();
        struct stat st {};
        if (::stat(QFile::encodeName(info.canonicalFilePath()).constData(), &st) == 0)
            fileIds_[index(def->id)] = {quint64(st.st_dev), quint64(st.st_ino)};
        filesWritable = filesWritable && writable(info.canonicalFilePath());
    }
    // Taken before the files are opened, so a second copy of the program never
    // gets as far as reading them while this one writes.
    if (filesWritable)
        lock_ = CollectionLock::acquire(directory_);
    readOnly_ = !lock_;

    stepLimitMs_ = OpeningLimitMs;
    try {
        if (readOnly_) {
            // A reader in a folder someone may write takes the engine's locks
            // and reads the journals, whatever the files look like now: a
            // writer that starts after it would otherwise change pages under it.
            // It opens the files for writing, never writes (query_only), and so
            // may remove the journal files it made when it is the last to close.
            lockingReader_ = access == Access::ReadOnly && writable(directory_);
            // Where nobody can write, a journal can be read only through its
            // shared-memory file; without one the file is read as it is.
            for (const TableDef* def : TableDef::all())
                immutable_[index(def->id)] =
                    !lockingReader_ && !QFileInfo::exists(filePath(def->id) + QStringLiteral("-shm"));
        }
        openConnection();
        refuseUnfitFiles();
        if (!readOnly_) {
            // Only now, with every file found sound, is anything written to them.
            for (const TableDef* def : TableDef::all()) {
                exec(def->id, QStringLiteral("PRAGMA %1.journal_mode=WAL").arg(def->schemaName));
                exec(def->id, QStringLiteral("PRAGMA %1.synchronous=NORMAL").arg(def->schemaName));
                keepRowIdsUnique(*def);
            }
        }
        for (const TableDef* def : TableDef::all())
            readIndexes(*def);
        // An area's numbers lie spread over the file; a page cache that holds the
        // pages of a few large areas keeps walking them free of file reads.
        exec(TableId::Numbers, QStringLiteral("PRAGMA main.cache_size=-32768"));
    } catch (...) {
        cache_.clear();
        // A refused file is left as it was: its journal is not moved into it.
        db_.keepJournalOnClose();
        db_.close();
        throw;
    }
    stepLimitMs_ = StepLimitMs;
}

void Database::openConnection()
{
    using Flag = sqlite::Connection::Flag;
    const sqlite::Connection::Flags flags =
        (readOnly_ && !lockingReader_ ? Flag::ReadOnly : Flag::ReadWrite) | Flag::FullMutex | Flag::Uri;
    const int rc = db_.open(uri(TableId::Numbers), flags);
    if (rc != sqlite::Ok) {
        const QString detail = db_.isOpen() ? db_.errorText() : sqlite::codeText(rc);
        const QString message = describe(TableId::Numbers, rc, detail);
        db_.close();
        throw Error(message, Error::Kind::Engine);
    }
    db_.useExtendedCodes();
    db_.setBusyTimeout(2000);
    // Nothing stored in a file may run: no triggers, no views, no functions
    // with side effects called from the schema, no writes to the schema itself.
    db_.refuseCodeInFiles();
    db_.setProgressHandler(1000, &Database::onProgress, this);
    if (lockingReader_ && db_.exec(QStringLiteral("PRAGMA query_only=1")) != sqlite::Ok) {
        const QString message = describe(TableId::Numbers, db_.errorCode(), db_.errorText());
        db_.close();
        throw Error(message, Error::Kind::Engine);
    }
}

QString Database::uri(TableId table) const
{
    QUrl url = QUrl::fromLocalFile(filePath(table));
    url.setQuery(immutable_[index(table)]       ? QStringLiteral("immutable=1")
                 : readOnly_ && !lockingReader_ ? QStringLiteral("mode=ro")
                                                : QString());
    return url.toString(QUrl::FullyEncoded);
}

void Database::refuseUnfitFiles()
{
    std::unique_lock lock(mutex_);
    startStep();
    // The numbers file first: the others are attached to it, and an attach
    // fails on a main file that is no database at all.
    for (const TableDef* def : TableDef::all()) {
        if (def->schemaName != QLatin1String("main")) {
            Statement attach = prepare(def->id, QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(def->schemaName));
            attach.bindText(1, uri(def->id));
            attach.run();
        }
        const QString file = QDir::toNativeSeparators(filePath(def->id));
        QStringList faults = filecheck::damage(db_, def->schemaName, file);
        if (faults.isEmpty())
            faults = filecheck::schemaFaults(db_, def->schemaName, *def, file);
        if (!faults.isEmpty()) {
            if (faults.size() > 8)
                faults = faults.mid(0, 8) << QStringLiteral("…");
            throw Error(faults.join(u'\n'), Error::Kind::Engine);
        }
    }
}

void Database::keepRowIdsUnique(const TableDef& def)
{
    std::unique_lock lock(mutex_);
    if (filecheck::rowIdsNeverReused(db_, def.schemaName, def))
        return;
    // Rebuilt once with ids that count up for ever; the rows keep their ids.
    const QString schema = quoted(def.schemaName);
    const QString renewed = def.tableName + QStringLiteral("_renewed");
    QStringList columns;
    for (const FieldDef& f : def.fields)
        columns << quoted(f.name);
    // The file's own indexes again, in its schema (they are plain: unfit files were refused).
    static const QRegularExpression plainIndex(QStringLiteral("^\\s*CREATE\\s+INDEX\\s+(IF\\s+NOT\\s+EXISTS\\s+)?"),
                                               QRegularExpression::CaseInsensitiveOption);
    QStringList indexSql;
    {
        Statement list = prepare(def.id, QStringLiteral("SELECT sql FROM %1.sqlite_schema WHERE type='index' AND "
                                                        "tbl_name=?1 AND sql IS NOT NULL")
                                             .arg(schema));
        list.bindText(1, def.tableName);
        while (list.step())
            indexSql << list.columnText(0).replace(plainIndex, QStringLiteral("CREATE INDEX \\1%1.").arg(schema));
    }
    exec(def.id, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        exec(def.id, def.createTableSql(def.schemaName, renewed));
        exec(def.id, QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %3 FROM %1.%4")
                         .arg(schema, quoted(renewed), columns.join(u','), quoted(def.tableName)));
        exec(def.id, QStringLiteral("DROP TABLE %1.%2").arg(schema, quoted(def.tableName)));
        exec(def.id,
             QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3").arg(schema, quoted(renewed), quoted(def.tableName)));
        for (const QString& sql : std::as_const(indexSql))
            exec(def.id, sql);
        exec(def.id, QStringLiteral("COMMIT"));
    } catch (...) {
        db_.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    cache_.clear();
}

qint64 Database::nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

int Database::onProgress(void* self)
{
    auto* db = static_cast<Database*>(self);
    return nowMs() - db->stepStarted_.load(std::memory_order_relaxed) > db->stepLimitMs_.load(std::memory_order_relaxed)
               ? 1
               : 0;
}

void Database::requireWritable() const
{
    if (readOnly_)
        throw Error(storemessages::notWrittenReadOnly(QDir::toNativeSeparators(directory_)), Error::Kind::Engine);
}

void Database::requireUnchanged(TableId table) const
{
    struct stat st {};
    const QString& path = canonicalPaths_[index(table)];
    const FileId& id = fileIds_[index(table)];
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || quint64(st.st_dev) != id.device ||
        quint64(st.st_ino) != id.inode)
        throw Error(storemessages::fileGone(QDir::toNativeSeparators(path)), Error::Kind::Engine);
}

void Database::checkpoint()
{
    if (readOnly_ || !db_.isOpen())
        return;
    std::unique_lock lock(mutex_);
    startStep();
    // A reader (the table tool) may hold the journal for a moment; then the
    // rows move at the next idle moment instead.
    for (const TableDef* def : TableDef::all())
        db_.checkpoint(def->schemaName);
}

Database::~Database()
{
    checkpoint();
    cache_.clear();
    db_.close();
}

QString Database::filePath(TableId table) const
{
    return QDir(directory_).filePath(TableDef::get(table).fileName);
}

bool Database::isCollectionFile(const QString& path) const
{
    const QFileInfo candidate(path);
    // A file that does not exist yet may still be a journal the engine is about to create.
    const QString folder = QFileInfo(candidate.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return false;
    const QString name = QDir(folder).filePath(candidate.fileName());
    const QString target = candidate.exists() ? candidate.canonicalFilePath() : name;
    for (const QString& table : canonicalPaths_) {
        for (const QString& suffix :
             {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
            const QString file = table + suffix;
            if (file == target || file == name)
                return true;
            if (sameFile(file, target))
                return true;
        }
    }
    return false;
}

void Database::setBusyTimeout(int milliseconds)
{
    db_.setBusyTimeout(milliseconds);
}

qint64 Database::lastInsertRowId() const
{
    return db_.lastInsertRowId();
}

int Database::changesOfLastStatement() const
{
    return db_.changes();
}

Statement Database::prepare(TableId table, const QString& sql)
{
    std::unique_lock lock(mutex_);
    auto cached = cache_.find(sql);
    if (cached == cache_.end()) {
        sqlite::Statement stmt(db_, sql, sqlite::Statement::Lifetime::Persistent);
        if (stmt.code() != sqlite::Ok)
            raise(table, stmt.code());
        cached = cache_.emplace(sql, std::move(stmt)).first;
    }
    return Statement(*this, table, cached->second, std::move(lock));
}

void Database::exec(TableId table, const QString& sql)
{
    prepare(table, sql).run();
}

void Database::readIndexes(const TableDef& def)
{
    QStringList names;
    {
        Statement list =
            prepare(def.id, QStringLiteral("PRAGMA %1.index_list(%2)").arg(def.schemaName, quoted(def.tableName)));
        while (list.step())
            names << list.columnText(1);
    }
    QList<QStringList>& found = indexes_[index(def.id)];
    found.clear();
    for (const QString& name : std::as_const(names)) {
        QStringList fields;
        Statement info = prepare(def.id, QStringLiteral("PRAGMA %1.index_info(%2)").arg(def.schemaName, quoted(name)));
        while (info.step())
            fields << info.columnText(2);
        found << fields;
    }
}

QString Database::describe(TableId table, int code, const QString& detail) const
{
    const QString file = QDir::toNativeSeparators(QFileInfo(filePath(table)).absoluteFilePath());
    return storemessages::engineFailure(code, file, detail);
}

void Database::raise(TableId table, int code) const
{
    throw Error(describe(table, code, db_.errorText()), Error::Kind::Engine);
}

} // namespace kvilbro
