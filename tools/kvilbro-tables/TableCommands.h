#pragma once

#include <QStringList>
#include <QTextStream>

namespace kvilbro::tablescli {

// The commands that make, fill and check table files, given the arguments
// after the command's word.
int runCreate(const QStringList& arguments, QTextStream& out, QTextStream& err);
int runCollector(const QStringList& arguments, QTextStream& out, QTextStream& err);
int runDemo(const QStringList& arguments, QTextStream& out, QTextStream& err);
int runCheck(const QStringList& arguments, QTextStream& out, QTextStream& err);
int runImport(const QStringList& arguments, QTextStream& out, QTextStream& err);
int runDump(const QStringList& arguments, QTextStream& out, QTextStream& err);
int runStartFiles(const QStringList& arguments, QTextStream& out, QTextStream& err);

extern const char* const CreateUsage;
extern const char* const CollectorUsage;
extern const char* const DemoUsage;
extern const char* const CheckUsage;
extern const char* const ImportUsage;
extern const char* const DumpUsage;
extern const char* const StartFilesUsage;

} // namespace kvilbro::tablescli
