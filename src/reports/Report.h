#pragma once

#include "CollectionViews.h"
#include "Marks.h"
#include "PageBuilder.h"
#include "PageList.h"
#include "PictureCache.h"
#include "ReportDefinition.h"

#include <QDate>
#include <QObject>
#include <QStringList>

#include <memory>

namespace kvilbro {

class Database;
class TableView;

// A report object: its definition as data, at most two hooks, its own three
// table views (areas in the order it names, the area's numbers as the data
// set, the collector row) and its page setup, which the printer setup of its
// preview changes for the program's life. Showing and printing its pages is
// left to the windows above the engine.
class Report : public QObject {
    Q_OBJECT

public:
    using ReportHook = PageBuilder::ReportHook;
    using BandHook = PageBuilder::BandHook;

    // Opens the three views of `window` on `db`. Throws Error when a table cannot serve them.
    Report(Database& db, CollectionWindow window, QObject* parent = nullptr);
    ~Report() override;

    ReportDefinition& definition() { return definition_; }
    PageSetup& pageSetup() { return definition_.page; }
    TableView& areaView() { return *areas_; }
    TableView& numberView() { return *numbers_; }
    TableView& collectorView() { return *collector_; }

    // The element of that name in any band; throws Error when there is none.
    ReportElement& element(QStringView name);
    void setCaption(QStringView label, const QString& caption);
    // Binds a data field element to another field of its view; throws Error for an unknown field.
    void setDataField(QStringView element, const QString& field);
    // Moves the area view to its first row, then to the first area whose
    // Beskrivelse begins with `description` (case-sensitive). False when none does.
    bool locateArea(const QString& description);
    // Moves the area view to the area with exactly these link fields. False when there is none.
    bool locateArea(const AreaKey& area);

    // Runs at the start of every run; returning false cancels it.
    void setBeforePrint(ReportHook hook) { reportHook_ = std::move(hook); }
    // Runs each time the named band is about to be placed; may clear the print flag.
    void setBandBeforePrint(const QString& band, BandHook hook);
    // The date that date elements print; an invalid date means the day of the run.
    void setToday(const QDate& date) { today_ = date; }

    // A picture file for an image element, for band hooks to put into it:
    // read once per run and box, scaled to the box at print resolution.
    QImage picture(const QString& path, const ReportElement& element);
    // A picture file's own size in pixels, from its header, read once per run.
    QSize pictureSize(const QString& path) { return pictures_.fileSize(path); }

    // Produces rows for about `budgetMs` milliseconds, as the preview does
    // between two looks at its window; true when the run is complete.
    static bool stepFor(PageBuilder& builder, int budgetMs);

    bool isRunning() const { return running_; }
    // Runs that produce from source() themselves (the preview, printing) mark
    // the report busy with this; the preview frees it as soon as its run ends.
    void setRunning(bool running) { running_ = running; }
    // Marks the report busy for one run; a second run meanwhile is refused.
    class RunFlag {
    public:
        explicit RunFlag(Report& report) : report_(report) { report_.setRunning(true); }
        ~RunFlag() { report_.setRunning(false); }
        RunFlag(const RunFlag&) = delete;
        RunFlag& operator=(const RunFlag&) = delete;

    private:
        Report& report_;
    };
    // Lays a whole run out at once. Empty when the report hook cancels or a run
    // is already producing pages. Errors from hooks and tables propagate.
    PageList produce();
    // A page list with the report's paper and title and no pages yet.
    PageList emptyPages() const;

    // What a run lays out, with the report's hooks; starts the run's pictures afresh.
    // The preview produces from it in steps.
    PageBuilder::Source source();

private:
    ReportDefinition definition_;
    std::unique_ptr<CollectionViews> views_;
    TableView* areas_;
    TableView* numbers_;
    TableView* collector_;
    ReportHook reportHook_;
    QString hookedBand_;
    BandHook bandHook_;
    QDate today_;
    bool running_ = false;
    PictureCache pictures_;
};

} // namespace kvilbro
