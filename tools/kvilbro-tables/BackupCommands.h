#pragma once

#include <QStringList>
#include <QTextStream>

namespace kvilbro::tablefiles {

// Runs one of them; `arguments` start with the command's name. The exit code.
int runBackupCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

// The lines of each for the tool's usage text.
extern const char* const BackupUsage;
extern const char* const VerifyUsage;
extern const char* const RestoreUsage;

} // namespace kvilbro::tablefiles
