#include "Snapshot.h"

#include "Database.h"
#include "Error.h"

namespace kvilbro {

Snapshot::Snapshot(Database& db) : db_(db)
{
    db_.exec(TableId::Numbers, QStringLiteral("BEGIN"));
}

Snapshot::~Snapshot()
{
    try {
        db_.exec(TableId::Numbers, QStringLiteral("COMMIT"));
    } catch (const Error&) {
        // Nothing was written; ending the read cannot lose anything.
    }
}

} // namespace kvilbro
