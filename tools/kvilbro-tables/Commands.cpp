#include "Commands.h"

#include "BackupCommands.h"
#include "FigureCommands.h"
#include "PictureCheck.h"
#include "TableCommands.h"

namespace kvilbro::tablescli {

namespace {

const char* const UsageStart = R"(Usage: kvilbro-tables COMMAND [DIR] [OPTIONS]

Creates, fills and checks the three table files of a Kvilbro collection
(stm2frim.db, stm2manc.DB, Bruger2.db). DIR is the collection's folder; the
current folder when left out.

Commands:
)";

const char* const UsageEnd = R"(  --version         show the version
  --help            show this text

Exit code 0 on success, 1 on failure.
)";

// backup, verify and restore read their command word themselves.
template <const char* const* Word> int backupCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    return tablefiles::runBackupCommand(QStringList{QString::fromLatin1(*Word)} + arguments, out, err);
}
const char* const Backup = "backup";
const char* const Verify = "verify";
const char* const Restore = "restore";

} // namespace

const QList<Command>& commands()
{
    static const QList<Command> all{
        {"create", CreateUsage, runCreate},
        {"collector", CollectorUsage, runCollector},
        {"demo", DemoUsage, runDemo},
        {"check", CheckUsage, runCheck},
        {"import-paradox", ImportUsage, runImport},
        {"paradox-dump", DumpUsage, runDump},
        {Backup, tablefiles::BackupUsage, backupCommand<&Backup>},
        {Verify, tablefiles::VerifyUsage, backupCommand<&Verify>},
        {Restore, tablefiles::RestoreUsage, backupCommand<&Restore>},
        {"pictures", PicturesUsage, runPicturesCommand},
        {"stats", figures::StatsUsage, figures::runStatsCommand},
        {"wants", figures::WantsUsage, figures::runWantsCommand},
        {"match", figures::MatchUsage, figures::runMatchCommand},
        {"start-files", StartFilesUsage, runStartFiles},
    };
    return all;
}

QString usage()
{
    QString text = QString::fromUtf8(UsageStart);
    for (const Command& command : commands())
        text += QString::fromUtf8(command.usage);
    return text + QString::fromUtf8(UsageEnd);
}

int runTool(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const QString word = arguments.value(1);
    if (word == QLatin1String("--help") || word == QLatin1String("-h")) {
        out << usage();
        return 0;
    }
    if (word == QLatin1String("--version")) {
        out << "kvilbro-tables " << KVILBRO_VERSION << "\n";
        return 0;
    }
    if (word.isEmpty()) {
        err << usage();
        return 1;
    }
    for (const Command& command : commands()) {
        if (word == QLatin1String(command.name))
            return command.run(arguments.mid(2), out, err);
    }
    err << "Unknown command '" << word << "'.\n" << usage();
    return 1;
}

} // namespace kvilbro::tablescli
