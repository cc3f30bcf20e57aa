#pragma once

namespace kvilbro {

class Database;

// Holds one read transaction, so that every statement inside reads the
// collection as it was at one moment, whatever the program writes meanwhile.
class Snapshot {
public:
    explicit Snapshot(Database& db);
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

private:
    Database& db_;
};

} // namespace kvilbro
