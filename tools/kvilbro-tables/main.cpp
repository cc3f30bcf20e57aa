// kvilbro-tables: creates, fills, checks, reports on, backs up and imports the
// table files of a collection from the command line.
#include "Commands.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return kvilbro::tablescli::runTool(QCoreApplication::arguments(), out, err);
}
