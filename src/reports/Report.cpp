#include "Report.h"

#include "CollectionViews.h"
#include "Database.h"
#include "Error.h"
#include "ReportMessages.h"
#include "TableView.h"

#include <QElapsedTimer>

namespace kvilbro {

Report::Report(Database& db, CollectionWindow window, QObject* parent)
    : QObject(parent), views_(std::make_unique<CollectionViews>(db, window)), areas_(&views_->areas()),
      numbers_(&views_->numbers()), collector_(&views_->collector())
{
}

Report::~Report() = default;

ReportElement& Report::element(QStringView name)
{
    ReportElement* e = definition_.element(name);
    if (!e)
        throw Error(reportmessages::noSuchElement(name.toString()));
    return *e;
}

void Report::setCaption(QStringView label, const QString& caption)
{
    element(label).caption = caption;
}

void Report::setDataField(QStringView name, const QString& field)
{
    ReportElement& e = element(name);
    const TableView* views[] = {areas_, numbers_, collector_};
    views[int(e.view)]->fieldIndex(field); // throws for a field the table does not have
    e.field = field;
}

bool Report::locateArea(const QString& description)
{
    areas_->first();
    return areas_->locate({QStringLiteral("Beskrivelse")}, {description}, true);
}

bool Report::locateArea(const AreaKey& area)
{
    areas_->first();
    return areas_->locate(CollectionViews::areaKeyFields(), {area.nationalId, area.description}, false);
}

void Report::setBandBeforePrint(const QString& band, BandHook hook)
{
    hookedBand_ = band;
    bandHook_ = std::move(hook);
}

PageBuilder::Source Report::source()
{
    // Every run reads its pictures anew; within a run each file once.
    pictures_.clear();
    PageBuilder::Source s;
    s.definition = &definition_;
    s.views = {areas_, numbers_, collector_};
    s.reportHook = reportHook_;
    s.hookedBand = hookedBand_;
    s.bandHook = bandHook_;
    s.today = today_;
    return s;
}

PageList Report::emptyPages() const
{
    PageList pages;
    pages.setPaperSize(definition_.page.paperSize());
    pages.setTitle(definition_.page.title);
    return pages;
}

bool Report::stepFor(PageBuilder& builder, int budgetMs)
{
    // Rows cost very different times (a row with a picture reads a file), so
    // a step is measured in time: the window answers between steps.
    QElapsedTimer timer;
    timer.start();
    bool done = false;
    while (!done && timer.elapsed() < budgetMs)
        done = builder.step(1);
    return done;
}

QImage Report::picture(const QString& path, const ReportElement& element)
{
    return pictures_.picture(path, QSizeF(element.width, element.height));
}

PageList Report::produce()
{
    PageList pages = emptyPages();
    if (running_)
        return pages;
    RunFlag flag(*this);
    PageBuilder builder(source(), [&](PagePtr page) { pages.append(std::move(page)); });
    if (builder.begin()) {
        while (!builder.step(1000)) {
        }
    }
    return pages;
}

} // namespace kvilbro
