#pragma once

#include <QList>
#include <QStringList>
#include <QTextStream>

namespace kvilbro::tablescli {

// One command of kvilbro-tables: the word that names it, its lines of the
// usage text, and what runs it with the arguments after that word. Reports go
// to `out`, failures to `err`; the exit code is 0 on success, 1 otherwise.
struct Command {
    const char* name;
    const char* usage;
    int (*run)(const QStringList& arguments, QTextStream& out, QTextStream& err);
};

// Every command, in the order of the usage text.
const QList<Command>& commands();

// The whole usage text, made from the commands.
QString usage();

// Runs the tool on its arguments (the program's name first).
int runTool(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace kvilbro::tablescli
