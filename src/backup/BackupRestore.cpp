#include "BackupFiles.h"
#include "BackupMessages.h"

#include "Error.h"
#include "FieldRules.h"
#include "TableDef.h"
#include "WorkFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kvilbro::backup {

using namespace detail;

namespace {

bool holdsCollection(const QString& dir)
{
    for (const TableDef* def : TableDef::all()) {
        if (QFileInfo::exists(QDir(dir).filePath(def->fileName)))
            return true;
    }
    return false;
}

} // namespace

Restored restore(const QString& folder, const QString& dir, bool tablesOnly)
{
    const Findings found = check(folder, false);
    if (!found.tables.isEmpty() || (!tablesOnly && !found.pictures.isEmpty())) {
        const QStringList faults = tablesOnly ? found.tables : found.all();
        throw failure(
            backupmessages::damaged(native(folder), faults.join(QStringLiteral(" ")), found.tables.isEmpty()));
    }
    const QString target = QDir(dir).absolutePath();
    if (QFileInfo::exists(target) &&
        (!QFileInfo(target).isDir() ||
         !QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty()))
        throw failure(backupmessages::notAnEmptyFolder(native(target), holdsCollection(target)));
    const QString parent = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(parent))
        throw failure(backupmessages::folderNotCreated(native(parent)));
    const QString workPrefix = QStringLiteral(".kvilbro-restore-");
    WorkFolder::removeAbandoned(parent, workPrefix);
    WorkFolder work(parent, workPrefix);
    if (!work.isValid())
        throw failure(backupmessages::nothingWritable(native(parent), work.errorString()));

    for (const TableDef* def : TableDef::all()) {
        copyFile(QDir(folder).filePath(def->fileName), QDir(work.path()).filePath(def->fileName));
    }
    Restored restored;
    const TableDef& numbersDef = TableDef::get(TableId::Numbers);
    Db numbers = open(QDir(work.path()).filePath(numbersDef.fileName), OpenFlag::ReadWrite);
    exec(numbers.get(), QStringLiteral("BEGIN IMMEDIATE"), numbersDef.fileName);
    if (!tablesOnly && QFileInfo::exists(QDir(folder).filePath(PictureList))) {
        restored.withPictures = true;
        const std::unique_ptr<QFile> pictures = openToRead(QDir(folder).filePath(PictureList));
        LineReader lines(*pictures, PictureList);
        QByteArray bytes;
        QDir(work.path()).mkpath(QStringLiteral("billeder"));
        const FieldDef& field = numbersDef.fields[numbersDef.pictureField];
        // Every path is rewritten from the value it had in the backup, in one
        // statement: a path just written is never taken for an old one.
        exec(numbers.get(), QStringLiteral("CREATE TEMP TABLE restored_path (old TEXT PRIMARY KEY, new TEXT NOT NULL)"),
             numbersDef.fileName);
        sqlite::Statement insert(*numbers,
                                 QStringLiteral("INSERT OR IGNORE INTO temp.restored_path (old, new) VALUES (?1, ?2)"));
        while (lines.next(bytes)) {
            const QString line = QString::fromUtf8(bytes);
            const qsizetype tab = line.indexOf(u'\t');
            const QString copyName = line.left(tab);
            const QString original = line.mid(tab + 1);
            if (tab <= 0 || copyName.contains(u'/'))
                continue;
            copyFile(QDir(folder).filePath(PictureFolder + u'/' + copyName),
                     QDir(work.path()).filePath(QStringLiteral("billeder/") + copyName));
            const QString rewritten = target + QStringLiteral("/billeder/") + copyName;
            if (!storedAsIs(field, rewritten)) {
                restored.kept << original;
                continue;
            }
            insert.bindText(1, original);
            insert.bindText(2, rewritten);
            if (!insert.isValid() || insert.step() != sqlite::Done)
                throw failure(backupmessages::engineFailed(numbersDef.fileName, sqliteError(numbers.get())));
            insert.reset();
        }
        if (!lines.fault().isEmpty())
            throw failure(lines.fault());
        exec(numbers.get(),
             QStringLiteral("UPDATE %1 SET %2 = (SELECT new FROM temp.restored_path WHERE old = %2) "
                            "WHERE %2 IN (SELECT old FROM temp.restored_path)")
                 .arg(quoted(numbersDef.tableName), quoted(field.name)),
             numbersDef.fileName);
        restored.rewritten = numbers->changes();
    }
    exec(numbers.get(), QStringLiteral("COMMIT"), numbersDef.fileName);
    numbers.reset();
    // The program keeps its tables in WAL mode, as the table tool makes them.
    for (const TableDef* def : TableDef::all()) {
        const QString file = QDir(work.path()).filePath(def->fileName);
        exec(open(file, OpenFlag::ReadWrite).get(), QStringLiteral("PRAGMA journal_mode=WAL"), file);
    }
    if (QFileInfo::exists(target) && !QDir().rmdir(target))
        throw failure(backupmessages::notReplaced(native(target)));
    if (!work.moveTo(target))
        throw failure(backupmessages::restoredNotMoved(native(target), work.errorString()));
    return restored;
}

} // namespace kvilbro::backup
