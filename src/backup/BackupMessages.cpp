#include "BackupMessages.h"

namespace kvilbro::backupmessages {

QString noCollection(const QString& folder, const QString& file)
{
    return QStringLiteral("Mappen %1 indeholder ingen samling: tabelfilen %2 mangler.").arg(folder, file);
}

QString folderNotCreated(const QString& folder)
{
    return QStringLiteral("Mappen %1 kan ikke oprettes.").arg(folder);
}

QString nothingWritable(const QString& folder, const QString& reason)
{
    return QStringLiteral("Der kan ikke skrives noget i mappen %1 (%2).").arg(folder, reason);
}

QString tableNotCopied(const QString& file, const QString& reason)
{
    return QStringLiteral("Tabelfilen kan ikke kopieres til %1 (%2).").arg(file, reason);
}

QString pictureNotCopied(const QString& picture, const QString& copy)
{
    return QStringLiteral("Billedet %1 kan ikke kopieres til %2.").arg(picture, copy);
}

QString noCollectionId(const QString& file)
{
    return QStringLiteral("Filen %1 indeholder ikke samlingens id.").arg(file);
}

QString notSound(const QString& folder, const QString& faults)
{
    return QStringLiteral("Sikkerhedskopien, der blev lavet i %1, er ikke i orden, så den blev ikke gemt: %2")
        .arg(folder, faults);
}

QString notNamed(const QString& folder, const QString& reason)
{
    return QStringLiteral("Sikkerhedskopien kan ikke få navnet %1 (%2).").arg(folder, reason);
}

QString damaged(const QString& folder, const QString& faults, bool onlyPictures)
{
    const QString text =
        QStringLiteral("Sikkerhedskopien %1 er beskadiget, så intet blev genskabt: %2").arg(folder, faults);
    if (!onlyPictures)
        return text;
    return text + QStringLiteral(" Kun billederne er beskadiget: restore --tables-only genskaber tabellerne uden dem.");
}

QString notAnEmptyFolder(const QString& folder, bool holdsCollection)
{
    return QStringLiteral("%1 er ikke en tom mappe; en sikkerhedskopi genskabes kun i en tom mappe%2.")
        .arg(folder, holdsCollection ? QStringLiteral(", aldrig oven i en samling") : QString());
}

QString notReplaced(const QString& folder)
{
    return QStringLiteral("Mappen %1 kan ikke erstattes.").arg(folder);
}

QString restoredNotMoved(const QString& folder, const QString& reason)
{
    return QStringLiteral("Den genskabte samling kan ikke flyttes til %1 (%2).").arg(folder, reason);
}

QString notOpened(const QString& file, const QString& reason)
{
    return QStringLiteral("Tabelfilen %1 kan ikke åbnes (%2).").arg(file, reason);
}

QString engineFailed(const QString& file, const QString& reason)
{
    return QStringLiteral("Tabelmotoren kunne ikke arbejde med %1 (%2).").arg(file, reason);
}

QString noMemory()
{
    return QStringLiteral("der er ikke hukommelse nok");
}

QString notRead(const QString& file)
{
    return QStringLiteral("Filen %1 kan ikke læses.").arg(file);
}

QString notRead(const QString& file, const QString& reason)
{
    return QStringLiteral("Filen %1 kan ikke læses (%2).").arg(file, reason);
}

QString notWritten(const QString& file, const QString& reason)
{
    return QStringLiteral("Filen %1 kan ikke skrives (%2).").arg(file, reason);
}

QString notSynced(const QString& file, const QString& reason)
{
    return QStringLiteral("Filen %1 kan ikke skrives til disken (%2).").arg(file, reason);
}

QString aLink(const QString& file)
{
    return QStringLiteral("%1 er en genvej (link), ikke en almindelig fil.").arg(file);
}

QString notAnOrdinaryFile(const QString& file)
{
    return QStringLiteral("%1 er ikke en almindelig fil.").arg(file);
}

QString lineTooLong(const QString& list, int line)
{
    return QStringLiteral("Linje %1 i %2 er for lang.").arg(line).arg(list);
}

QString missing(const QString& name)
{
    return QStringLiteral("%1 mangler.").arg(name);
}

QString changed(const QString& name)
{
    return QStringLiteral("%1 er ændret, siden sikkerhedskopien blev lavet.").arg(name);
}

QString notListed(const QString& name)
{
    return QStringLiteral("%1 står ikke i MANIFEST.").arg(name);
}

QString notInBackup(const QString& name)
{
    return QStringLiteral("%1 er ikke med i sikkerhedskopien.").arg(name);
}

QString badManifestLine(int line)
{
    return QStringLiteral("Linje %1 i MANIFEST er ikke en kontrolsum og en fil i sikkerhedskopien.").arg(line);
}

QString badPictureLine(const QString& list, int line)
{
    return QStringLiteral("Linje %1 i %2 nævner intet billede i sikkerhedskopien.").arg(line).arg(list);
}

QString linkInBackup(const QString& name)
{
    return QStringLiteral("%1 er en genvej (link); en sikkerhedskopi indeholder ingen.").arg(name);
}

QString strayFolder(const QString& name)
{
    return QStringLiteral("%1 er en mappe, der ikke hører til en sikkerhedskopi.").arg(name);
}

QString paradoxTable(const QString& name)
{
    return QStringLiteral("%1 er en gammel Paradox-tabel, ikke en kopi lavet af en sikkerhedskopiering.").arg(name);
}

} // namespace kvilbro::backupmessages
