#include "CollectionViews.h"

#include "Error.h"
#include "StoreMessages.h"
#include "TableView.h"
#include "ViewSql.h"

#include <algorithm>

namespace kvilbro {

namespace {

QList<int> fieldIndexes(const TableDef& def, const QStringList& names)
{
    QList<int> fields;
    for (const QString& name : names)
        fields << def.fieldIndex(name);
    return fields;
}

// The fields a view asked for `requested` sorts by: those of the index they
// lead, then the row id; the table's own order when nothing is asked for.
QList<int> servedOrder(const TableDef& def, const QStringList& requested)
{
    QList<int> fields;
    if (!requested.isEmpty()) {
        for (const IndexDef& index : def.indexes) {
            if (index.fields.size() >= requested.size() &&
                std::equal(requested.cbegin(), requested.cend(), index.fields.cbegin())) {
                fields = fieldIndexes(def, index.fields);
                break;
            }
        }
        if (fields.isEmpty())
            fields = fieldIndexes(def, requested); // a view would refuse it; a reader sorts as asked
    }
    if (fields.isEmpty() || fields.last() != def.rowIdField)
        fields << def.rowIdField;
    return fields;
}

} // namespace

QStringList CollectionViews::linkFields()
{
    return {QStringLiteral("Land"), QStringLiteral("Stamoplysning")};
}

QStringList CollectionViews::areaKeyFields()
{
    return {QStringLiteral("National ID"), QStringLiteral("Beskrivelse")};
}

QStringList CollectionViews::areaOrder(CollectionWindow window)
{
    switch (window) {
    case CollectionWindow::MarkTypeList:
    case CollectionWindow::CombinedList:
        return {QStringLiteral("National ID"), QStringLiteral("Beskrivelse"), QStringLiteral("Tæller")};
    case CollectionWindow::MainWindow:
    case CollectionWindow::AllInformationList:
    case CollectionWindow::PictureList:
        break;
    }
    return {}; // the table's own order
}

QStringList CollectionViews::numberOrder(CollectionWindow window)
{
    if (window == CollectionWindow::MainWindow)
        return linkFields() + QStringList{QStringLiteral("Nummer"), QStringLiteral("Type"), QStringLiteral("Tæller")};
    // The lists ask for the link fields only; the index that serves them orders the rest.
    return linkFields();
}

QString CollectionViews::orderClause(CollectionWindow window, TableId table)
{
    const QStringList requested = table == TableId::Areas     ? areaOrder(window)
                                  : table == TableId::Numbers ? numberOrder(window)
                                                              : QStringList();
    const TableDef& def = TableDef::get(table);
    return ViewSql::orderClause(def, servedOrder(def, requested));
}

QString CollectionViews::linkCondition()
{
    const TableDef& def = TableDef::get(TableId::Numbers);
    return ViewSql::rangeCondition(def, fieldIndexes(def, linkFields()));
}

CollectionViews::CollectionViews(Database& db, CollectionWindow window, QObject* owner) : owned_(owner == nullptr)
{
    try {
        areas_ = new TableView(db, TableId::Areas, areaOrder(window), owner);
        areas_->setObjectName(QStringLiteral("Table1"));
        // Two areas with the same ID and name would share their numbers.
        areas_->setDistinct(areaKeyFields(), [](const QList<QVariant>& values) {
            return Error(storemessages::areaExists(values.value(0).toString(), values.value(1).toString()),
                         Error::Kind::Engine);
        });
        numbers_ = new TableView(db, TableId::Numbers, numberOrder(window), owner);
        numbers_->setObjectName(QStringLiteral("Table2"));
        numbers_->setMaster(areas_, linkFields(), areaKeyFields(),
                            [] { return Error(storemessages::noCurrentArea(), Error::Kind::Engine); });
        collector_ = new TableView(db, TableId::Collector, {}, owner);
        collector_->setObjectName(QStringLiteral("Table3"));
        areas_->open();
        numbers_->open();
        collector_->open();
        collector_->first();
    } catch (...) {
        // The owner may outlive a failed start; leave it no half-opened views.
        delete collector_;
        delete numbers_;
        delete areas_;
        throw;
    }
}

CollectionViews::~CollectionViews()
{
    if (!owned_)
        return;
    delete collector_;
    delete numbers_;
    delete areas_;
}

} // namespace kvilbro
