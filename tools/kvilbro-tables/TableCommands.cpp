#include "TableCommands.h"

#include "Commands.h"
#include "Error.h"
#include "ParadoxDump.h"
#include "ParadoxError.h"
#include "ParadoxImport.h"
#include "TableFiles.h"

#include <QCommandLineParser>

#include <functional>
#include <optional>

namespace kvilbro::tablescli {

const char* const CreateUsage = R"(  create [DIR]      create the three empty tables; refuses to overwrite any
)";
const char* const CollectorUsage =
    R"(  collector [DIR] [--name N] [--address A] [--town T] [--phone P] [--email E] [--date YYYY-MM-DD]
                    write the collector's details (the single collector row);
                    only the fields given change, an empty value clears one
)";
const char* const DemoUsage = R"(  demo [DIR] [--final-dir F]
                    create the tables with a sample collection; with --final-dir
                    the pictures are named as they will be once DIR is moved to F
)";
const char* const CheckUsage = R"(  check [DIR]       check fields, indexes and the files' integrity
)";
const char* const ImportUsage = R"(  import-paradox OLD_DIR [DIR] [--replace] [--codepage N] [--picture-root R]
                    bring an old collection's Paradox tables over into a new
                    collection in DIR; a report of all that did not fit as it
                    was goes to DIR/import-report.txt. --replace replaces a
                    collection in DIR; --codepage reads the texts in code page
                    N (437, 850, 865, 1252, ...) whatever the tables say;
                    --picture-root maps picture paths X:\... to R/..., or
                    with R as X:\OLD\=NEW those under X:\OLD\ to NEW/...
)";
const char* const DumpUsage = R"(  paradox-dump FILE [--codepage N]
                    print a Paradox table's header, fields and rows
)";
const char* const StartFilesUsage =
    R"(  start-files [DIR] write the start, default and placeholder pictures and the
                    help page where they are missing; nothing is replaced
)";

namespace {

// Parses one command's arguments and runs `body` with them; the usage text
// after a wrong call, and a failure's message on `err`.
int runParsed(const QStringList& arguments, const QList<QCommandLineOption>& options, qsizetype maxPositional,
              QTextStream& out, QTextStream& err,
              const std::function<int(const QCommandLineParser&, const QStringList&)>& body)
{
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOptions(options);
    parser.addOption(help);
    if (!parser.parse(QStringList{QStringLiteral("kvilbro-tables")} + arguments)) {
        err << parser.errorText() << "\n" << usage();
        return 1;
    }
    if (parser.isSet(help)) {
        out << usage();
        return 0;
    }
    const QStringList args = parser.positionalArguments();
    if (args.size() > maxPositional) {
        err << usage();
        return 1;
    }
    try {
        return body(parser, args);
    } catch (const Error& e) {
        err << e.message() << "\n";
    } catch (const paradox::ParadoxError& e) {
        out.flush();
        err << e.message() << "\n";
    }
    return 1;
}

// --codepage N: 0 when not given; none after saying why.
std::optional<int> codePageOf(const QCommandLineParser& parser, const QCommandLineOption& codePage, QTextStream& err)
{
    if (!parser.isSet(codePage))
        return 0;
    bool ok = true;
    const int page = parser.value(codePage).toInt(&ok);
    if (!ok || page < 0) {
        err << "'" << parser.value(codePage) << "' is not a code page number.\n";
        return std::nullopt;
    }
    return page;
}

const QCommandLineOption CodePage(QStringLiteral("codepage"), QString(), QStringLiteral("N"));

} // namespace

int runCreate(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    return runParsed(arguments, {}, 1, out, err, [&](const QCommandLineParser&, const QStringList& args) {
        tablefiles::create(args.value(0));
        out << "Created the three table files.\n";
        return 0;
    });
}

int runCollector(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const QCommandLineOption name(QStringLiteral("name"), QString(), QStringLiteral("N"));
    const QCommandLineOption address(QStringLiteral("address"), QString(), QStringLiteral("A"));
    const QCommandLineOption town(QStringLiteral("town"), QString(), QStringLiteral("T"));
    const QCommandLineOption phone(QStringLiteral("phone"), QString(), QStringLiteral("P"));
    const QCommandLineOption email(QStringLiteral("email"), QString(), QStringLiteral("E"));
    const QCommandLineOption date(QStringLiteral("date"), QString(), QStringLiteral("YYYY-MM-DD"));
    return runParsed(arguments, {name, address, town, phone, email, date}, 1, out, err,
                     [&](const QCommandLineParser& parser, const QStringList& args) {
                         const auto given = [&](const QCommandLineOption& option) {
                             return parser.isSet(option) ? std::optional<QString>(parser.value(option)) : std::nullopt;
                         };
                         tablefiles::writeCollector(args.value(0), {given(name), given(address), given(town),
                                                                    given(phone), given(email), given(date)});
                         out << "Wrote the collector's details.\n";
                         return 0;
                     });
}

int runDemo(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const QCommandLineOption finalDir(QStringLiteral("final-dir"), QString(), QStringLiteral("F"));
    return runParsed(arguments, {finalDir}, 1, out, err,
                     [&](const QCommandLineParser& parser, const QStringList& args) {
                         tablefiles::writeDemo(args.value(0), parser.value(finalDir));
                         out << "Created a sample collection.\n";
                         return 0;
                     });
}

int runStartFiles(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    return runParsed(arguments, {}, 1, out, err, [&](const QCommandLineParser&, const QStringList& args) {
        tablefiles::writeStartFiles(args.value(0));
        out << "The start files are in place.\n";
        return 0;
    });
}

int runCheck(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    return runParsed(arguments, {}, 1, out, err, [&](const QCommandLineParser&, const QStringList& args) {
        const QStringList faults = tablefiles::check(args.value(0));
        for (const QString& fault : faults)
            err << fault << "\n";
        if (!faults.isEmpty())
            return 1;
        out << "The three table files are sound.\n";
        return 0;
    });
}

int runImport(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const QCommandLineOption replace(QStringLiteral("replace"));
    const QCommandLineOption pictureRoot(QStringLiteral("picture-root"), QString(), QStringLiteral("R"));
    return runParsed(arguments, {replace, CodePage, pictureRoot}, 2, out, err,
                     [&](const QCommandLineParser& parser, const QStringList& args) {
                         const std::optional<int> page = codePageOf(parser, CodePage, err);
                         if (!page)
                             return 1;
                         if (args.value(0).isEmpty()) {
                             err << "import-paradox needs the folder of the old tables.\n" << usage();
                             return 1;
                         }
                         tablefiles::importParadox(
                             {args[0], args.value(1), parser.isSet(replace), {*page, parser.value(pictureRoot)}}, out);
                         out << "The collection was imported.\n";
                         return 0;
                     });
}

int runDump(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    return runParsed(arguments, {CodePage}, 1, out, err,
                     [&](const QCommandLineParser& parser, const QStringList& args) {
                         const std::optional<int> page = codePageOf(parser, CodePage, err);
                         if (!page)
                             return 1;
                         if (args.value(0).isEmpty()) {
                             err << "paradox-dump needs a file.\n" << usage();
                             return 1;
                         }
                         tablefiles::dumpParadox(args[0], *page, out);
                         return 0;
                     });
}

} // namespace kvilbro::tablescli
