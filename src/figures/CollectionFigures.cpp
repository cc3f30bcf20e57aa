#include "CollectionFigures.h"

#include "CollectionViews.h"
#include "Database.h"
#include "Error.h"
#include "FieldRules.h"
#include "TableDef.h"
#include "ViewSql.h"

#include <QHash>
#include <QSet>

namespace kvilbro::figures {

namespace {

// A stored value as a link compares it (`IS`): by storage class and value.
QString linkKey(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("n");
    if (value.typeId() == QMetaType::LongLong)
        return u'i' + QString::number(value.toLongLong());
    return u't' + value.toString();
}

// An area links to numbers whose fields hold its values as the main window
// binds them, a blank as NULL.
QString areaKey(const Area& area)
{
    return linkKey(blankAsNull(area.nationalId)) + u'\x1f' + linkKey(blankAsNull(area.description));
}

// Up to this many areas are read range by range; more in one pass.
constexpr qsizetype FewAreas = 8;

QString numbersKey(const Statement& row, int land, int area)
{
    return linkKey(row.column(land)) + u'\x1f' + linkKey(row.column(area));
}

QString numbersTable()
{
    return TableDef::get(TableId::Numbers).qualifiedName();
}

QString columnList(const QStringList& names)
{
    QStringList columns;
    for (const QString& name : names)
        columns << quoted(name);
    return columns.join(QStringLiteral(", "));
}

// A mark is set when its text is not empty; NULL is empty.
QString markSet(Condition condition)
{
    return QStringLiteral("coalesce(%1,'')<>''").arg(quoted(markField(condition)));
}

} // namespace

QString areaTitle(const Area& area)
{
    const QString id = area.idText();
    const QString name = area.name();
    if (name.isEmpty())
        return id.isEmpty() ? QStringLiteral("(an area without ID or name)") : id;
    return id.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, id);
}

QList<Area> readAreas(Database& db)
{
    QList<Area> areas;
    const TableDef& def = TableDef::get(TableId::Areas);
    Statement select = db.prepare(TableId::Areas,
                                  QStringLiteral("SELECT %1, %2 FROM %3 %4")
                                      .arg(quoted(def.fields[def.rowIdField].name),
                                           columnList(CollectionViews::areaKeyFields()), def.qualifiedName(),
                                           CollectionViews::orderClause(CollectionWindow::MainWindow, TableId::Areas)));
    while (select.step())
        areas.append({select.columnInt(0), select.column(1), select.column(2)});
    return areas;
}

Tallies tally(Database& db)
{
    const QList<Area> areas = readAreas(db);
    QHash<QString, Tally> groups;
    qint64 all = 0;
    {
        QStringList marked;
        for (const Condition c : AllConditions)
            marked << QStringLiteral("sum(%1)").arg(markSet(c));
        Statement grouped = db.prepare(TableId::Numbers, QStringLiteral("SELECT %1, count(*), %2 FROM %3 GROUP BY 1, 2")
                                                             .arg(columnList(CollectionViews::linkFields()),
                                                                  marked.join(QStringLiteral(", ")), numbersTable()));
        while (grouped.step()) {
            const Tally t{grouped.columnInt(2), {grouped.columnInt(3), grouped.columnInt(4), grouped.columnInt(5)}};
            groups.insert(numbersKey(grouped, 0, 1), t);
            all += t.numbers;
        }
    }
    Tallies result;
    QSet<QString> areaKeys;
    for (const Area& area : areas) {
        const QString key = areaKey(area);
        result.areas.append({area, groups.value(key)});
        areaKeys.insert(key);
    }
    // Two areas with the same ID and name show the same numbers; the total
    // counts each number once.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        if (!areaKeys.contains(it.key()))
            continue;
        result.total.numbers += it->numbers;
        for (std::size_t i = 0; i < it->marked.size(); ++i)
            result.total.marked[i] += it->marked[i];
    }
    result.withoutArea = all - result.total.numbers;
    return result;
}

std::optional<qint64> tenthsOfPercent(qint64 marked, qint64 numbers)
{
    if (numbers <= 0)
        return std::nullopt;
    return marked * 1000 / numbers;
}

QList<AreaWants> readWants(Database& db, Condition condition, const QList<Area>& areas)
{
    const auto entryOf = [](const Statement& row) {
        Entry entry;
        if (row.isInteger(2))
            entry.number = row.columnInt(2);
        else
            entry.numberText = row.columnText(2);
        entry.type = row.columnText(3);
        return entry;
    };
    const QString columns = QStringLiteral("SELECT %1, \"Nummer\", \"Type\" FROM %2 ")
                                .arg(columnList(CollectionViews::linkFields()), numbersTable());
    // The main window's order within an area.
    const QString order = u' ' + CollectionViews::orderClause(CollectionWindow::MainWindow, TableId::Numbers);
    QList<AreaWants> result;
    if (areas.size() <= FewAreas) {
        // A few areas: each one's range of the index.
        const QString sql =
            columns +
            QStringLiteral("WHERE %1 AND NOT (%2)").arg(CollectionViews::linkCondition(), markSet(condition)) + order;
        for (const Area& area : areas) {
            Statement select = db.prepare(TableId::Numbers, sql);
            ViewSql::bindRange(select, {area.nationalId, area.description});
            AreaWants wants{area, {}};
            while (select.step())
                wants.entries << entryOf(select);
            if (!wants.entries.isEmpty())
                result << wants;
        }
        return result;
    }
    // Many: one pass over the table, sorted. Walking the index instead would
    // read the rows of a collection typed in over the years all over the file.
    QHash<QString, QList<Entry>> groups;
    {
        Statement select = db.prepare(
            TableId::Numbers, columns + QStringLiteral("NOT INDEXED WHERE NOT (%1)").arg(markSet(condition)) + order);
        while (select.step())
            groups[numbersKey(select, 0, 1)].append(entryOf(select));
    }
    for (const Area& area : areas) {
        const auto found = groups.constFind(areaKey(area));
        if (found != groups.cend() && !found->isEmpty())
            result.append({area, *found});
    }
    return result;
}

} // namespace kvilbro::figures
