#include "BackupFiles.h"

#include "BackupMessages.h"
#include "Error.h"
#include "TableDef.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QUrl>

#include "WorkFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

namespace kvilbro::backup::detail {

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

Error failure(const QString& text)
{
    return Error(text, Error::Kind::File);
}

QString sqliteError(sqlite::Connection* db)
{
    return db ? db->errorText() : backupmessages::noMemory();
}

Db open(const QString& path, sqlite::Connection::Flags flags)
{
    Db db = std::make_unique<sqlite::Connection>();
    sqlite::Connection* raw = db.get();
    const int rc = raw->open(path, flags | OpenFlag::Uri);
    if (rc != sqlite::Ok)
        throw failure(backupmessages::notOpened(native(path), sqliteError(raw)));
    // A file is data: nothing in it may run.
    raw->refuseCodeInFiles();
    raw->setBusyTimeout(5000);
    return db;
}

// Opens a finished copy without ever writing beside it.
Db openCopy(const QString& path)
{
    const QString uri =
        QStringLiteral("file:%1?mode=ro&immutable=1").arg(QString::fromUtf8(QUrl::toPercentEncoding(path, "/")));
    return open(uri, OpenFlag::ReadOnly);
}

void exec(sqlite::Connection* db, const QString& sql, const QString& file)
{
    if (db->exec(sql) != sqlite::Ok) {
        const QString reason = sqliteError(db);
        throw failure(backupmessages::engineFailed(native(file), reason));
    }
}

std::unique_ptr<QFile> openToRead(const QString& path)
{
    // Without blocking: opening a FIFO would wait for a writer for ever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP)
            throw failure(backupmessages::aLink(native(path)));
        throw failure(backupmessages::notRead(native(path), QString::fromLocal8Bit(std::strerror(error))));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw failure(backupmessages::notAnOrdinaryFile(native(path)));
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw failure(backupmessages::notRead(native(path), file->errorString()));
    }
    return file;
}

LineReader::LineReader(QFile& file, const QString& name) : file_(file), name_(name), buffer_(MaxLine + 2, '\0') {}

bool LineReader::next(QByteArray& line)
{
    if (!fault_.isEmpty())
        return false;
    const qint64 n = file_.readLine(buffer_.data(), buffer_.size());
    if (n < 0) {
        if (file_.error() != QFileDevice::NoError)
            fault_ = backupmessages::notRead(name_, file_.errorString());
        return false;
    }
    ++number_;
    line = QByteArray(buffer_.constData(), n);
    if (line.endsWith('\n')) {
        line.chop(1);
    } else if (n >= MaxLine) {
        fault_ = backupmessages::lineTooLong(name_, number_);
        return false;
    }
    return true;
}

QByteArray sha256(const QString& path)
{
    const std::unique_ptr<QFile> file = openToRead(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(file.get()) || file->error() != QFileDevice::NoError)
        throw failure(backupmessages::notRead(native(path), file->errorString()));
    return hash.result().toHex();
}

void copyFile(const QString& from, const QString& to)
{
    const std::unique_ptr<QFile> source = openToRead(from);
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw failure(backupmessages::notWritten(native(to), target.errorString()));
    QByteArray chunk(1 << 16, '\0');
    qint64 n;
    while ((n = source->read(chunk.data(), chunk.size())) > 0) {
        if (target.write(chunk.constData(), n) != n)
            throw failure(backupmessages::notWritten(native(to), target.errorString()));
    }
    if (n < 0)
        throw failure(backupmessages::notRead(native(from), source->errorString()));
    if (!target.flush() || ::fsync(target.handle()) != 0)
        throw failure(backupmessages::notWritten(native(to), target.errorString()));
}

void syncFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || ::fsync(file.handle()) != 0)
        throw failure(backupmessages::notSynced(native(path), file.errorString()));
}

// A name with a line feed, tab or other control character would break the
// lists of the backup.
bool hasControlCharacter(const QString& path)
{
    return std::any_of(path.begin(), path.end(), [](QChar ch) { return ch.unicode() < 0x20 || ch.unicode() == 0x7f; });
}

// Every file of the backup but the manifest, relative to its folder, sorted.
QStringList filesOf(const QString& folder, bool working)
{
    // Hidden and special files too: whatever is there must be accounted for.
    const QDir::Filters filter = QDir::Files | QDir::System | QDir::Hidden;
    QStringList files;
    const QDir base(folder);
    for (const QString& name : base.entryList(filter, QDir::Name)) {
        if (name != Manifest && !(working && name == WorkFolder::lockFileName()))
            files << name;
    }
    if (isRealFolder(base.filePath(PictureFolder))) {
        for (const QString& name : QDir(base.filePath(PictureFolder)).entryList(filter, QDir::Name))
            files << PictureFolder + u'/' + name;
    }
    return files;
}

// lstat's view: a link is never taken for what it points at.
bool isRealFolder(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRealFile(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The sum the MANIFEST gives `name`; empty when it names no such file.
QByteArray listedSum(const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(Manifest);
    try {
        const std::unique_ptr<QFile> manifest = openToRead(path);
        LineReader lines(*manifest, Manifest);
        const QByteArray wanted = "  " + name.toUtf8();
        QByteArray line;
        while (lines.next(line)) {
            if (line.size() == 64 + wanted.size() && line.endsWith(wanted))
                return line.left(64);
        }
    } catch (const Error&) {
    }
    return {};
}

} // namespace kvilbro::backup::detail
