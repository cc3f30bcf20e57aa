#pragma once

#include <QString>

namespace kvilbro::backupmessages {

// Every text backing up, checking and restoring give the collector, in one
// place. The engine's and the system's reasons are passed on as they are.

// Making a backup.
QString noCollection(const QString& folder, const QString& file);
QString folderNotCreated(const QString& folder);
QString nothingWritable(const QString& folder, const QString& reason);
QString tableNotCopied(const QString& file, const QString& reason);
QString pictureNotCopied(const QString& picture, const QString& copy);
QString noCollectionId(const QString& file);
QString notSound(const QString& folder, const QString& faults);
QString notNamed(const QString& folder, const QString& reason);

// Restoring one.
QString damaged(const QString& folder, const QString& faults, bool onlyPictures);
QString notAnEmptyFolder(const QString& folder, bool holdsCollection);
QString notReplaced(const QString& folder);
QString restoredNotMoved(const QString& folder, const QString& reason);

// Reading and writing the files of a backup.
QString notOpened(const QString& file, const QString& reason);
QString engineFailed(const QString& file, const QString& reason);
QString noMemory();
QString notRead(const QString& file);
QString notRead(const QString& file, const QString& reason);
QString notWritten(const QString& file, const QString& reason);
QString notSynced(const QString& file, const QString& reason);
QString aLink(const QString& file);
QString notAnOrdinaryFile(const QString& file);
QString lineTooLong(const QString& list, int line);

// What checking a backup finds.
QString missing(const QString& name);
QString changed(const QString& name);
QString notListed(const QString& name);
QString notInBackup(const QString& name);
QString badManifestLine(int line);
QString badPictureLine(const QString& list, int line);
QString linkInBackup(const QString& name);
QString strayFolder(const QString& name);
QString paradoxTable(const QString& name);

} // namespace kvilbro::backupmessages
