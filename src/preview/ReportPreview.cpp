#include "ReportPreview.h"

#include "Dialogs.h"
#include "Error.h"
#include "ErrorGuard.h"
#include "FailureMessage.h"
#include "PageBuilder.h"
#include "PageList.h"
#include "PagePainter.h"
#include "PreviewWindow.h"
#include "PrintProgress.h"
#include "Progress.h"
#include "Report.h"
#include "ReportMessages.h"

#include <QEventLoop>
#include <QPainter>
#include <QPrinter>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <exception>

namespace kvilbro {

namespace {

// A step of the preview's page production, so the window stays responsive.
constexpr int StepMs = 50;
// Rows per step where nothing waits between steps.
constexpr int RowsPerStep = 50;

// Sends pages to a printer one by one: starts the job at the first page,
// a new sheet for each further one, and counts what went out.
class PageSender {
public:
    PageSender(QPrinter& target, Progress& progress) : target_(target), progress_(progress) {}
    ~PageSender()
    {
        if (painter_.isActive()) {
            if (std::uncaught_exceptions() > 0)
                target_.abort();
            painter_.end();
        }
    }
    void send(const Page& page)
    {
        if (sent_ == 0) {
            if (!painter_.begin(&target_))
                throw Error(reportmessages::printerWillNotStart(target_.printerName()), Error::Kind::File);
        } else if (!target_.newPage()) {
            throw Error(reportmessages::printerStopped(), Error::Kind::File);
        }
        progress_.show(QStringLiteral("Udskriver side %1").arg(page.number));
        PagePainter::paint(painter_, page, target_.resolution() / 25.4);
        ++sent_;
    }
    int sent() const { return sent_; }

private:
    QPrinter& target_;
    Progress& progress_;
    QPainter painter_;
    int sent_ = 0;
};

} // namespace

ReportPreview::ReportPreview(Report& report, Dialogs& dialogs, Production production, QObject* parent)
    : QObject(parent), report_(report), dialogs_(dialogs), production_(production)
{
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::previewAfresh(const std::function<bool()>& prepare)
{
    // The open preview's run stops before `prepare` moves the report's views.
    closePreview();
    if (!prepare())
        return;
    if (production_ == Production::Worker)
        previewModal();
    else
        preview();
}

void ReportPreview::preview()
{
    if (report_.isRunning())
        return;
    if (window_) {
        // The preview of this report is open already: bring it forward instead of a second run.
        window_->raise();
        window_->activateWindow();
        return;
    }
    Report::RunFlag flag(report_);
    auto pages = std::make_shared<PageList>(report_.emptyPages());
    PageBuilder builder(report_.source(), [&](PagePtr page) { pages->append(std::move(page)); });
    try {
        if (!builder.begin())
            return;
    } catch (...) {
        ErrorGuard::report(failureMessage(std::current_exception()));
        return;
    }

    PreviewWindow window(*this, dialogs_, pages, dialogs_.parentWidget());
    window_ = &window;
    QEventLoop loop;
    QTimer steps;
    steps.setInterval(0);
    // A command may close this preview from a later run's nested loop; the
    // report is free for that run at once, not only when this call returns.
    connect(&window, &PreviewWindow::closed, &loop, [&] {
        steps.stop();
        report_.setRunning(false);
        if (window_ == &window)
            window_ = nullptr;
        loop.quit();
    });
    connect(&steps, &QTimer::timeout, &window, [&] {
        try {
            const bool done = Report::stepFor(builder, StepMs);
            window.pagesChanged();
            if (done) {
                steps.stop();
                report_.setRunning(false);
                window.setProducing(false);
            }
        } catch (...) {
            steps.stop();
            report_.setRunning(false);
            ErrorGuard::report(failureMessage(std::current_exception()));
            window.close();
        }
    });
    window.setProducing(!builder.isComplete());
    window.pagesChanged();
    window.showMaximized();
    if (!builder.isComplete())
        steps.start();
    else
        report_.setRunning(false);
    if (window.isVisible())
        loop.exec();
    steps.stop();
    if (window_ == &window)
        window_ = nullptr;
}

PreviewWindow* ReportPreview::previewWindow() const
{
    return window_;
}

void ReportPreview::closePreview()
{
    if (window_)
        window_->close();
}

void ReportPreview::previewModal()
{
    if (report_.isRunning() || window_)
        return;
    Report::RunFlag flag(report_);
    auto pages = std::make_shared<PageList>(report_.emptyPages());
    PreviewWindow window(*this, dialogs_, pages, dialogs_.parentWidget());
    window_ = &window;
    window.setWindowModality(Qt::ApplicationModal);
    window.setProducing(true);

    std::atomic<bool> stop = false;
    std::exception_ptr error;
    bool cancelled = false;
    QThread* worker = QThread::create([&] {
        try {
            PageBuilder builder(report_.source(), [&](PagePtr page) {
                pages->append(std::move(page));
                QMetaObject::invokeMethod(&window, &PreviewWindow::pagesChanged, Qt::QueuedConnection);
            });
            if (!builder.begin()) {
                cancelled = true;
                return;
            }
            while (!stop.load() && !builder.step(RowsPerStep)) {
            }
        } catch (...) {
            error = std::current_exception();
        }
    });
    QEventLoop loop;
    connect(&window, &PreviewWindow::closed, &loop, &QEventLoop::quit);
    connect(worker, &QThread::finished, &window, [&] {
        report_.setRunning(false);
        window.setProducing(false);
        window.pagesChanged();
        if (error) {
            ErrorGuard::report(failureMessage(error));
            window.close();
        } else if (cancelled) {
            window.close();
        }
    });
    window.showMaximized();
    worker->start();
    loop.exec();
    stop = true;
    worker->wait();
    delete worker;
    window_ = nullptr;
}

QPrinter& ReportPreview::printer()
{
    if (!printer_) {
        const PageSetup& setup = report_.pageSetup();
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setPageSize(QPageSize(QSizeF(setup.paperWidth, setup.paperHeight), QPageSize::Millimeter));
        printer_->setPageOrientation(setup.orientation == PageSetup::Orientation::Portrait ? QPageLayout::Portrait
                                                                                           : QPageLayout::Landscape);
        printer_->setPaperSource(setup.paperSource == PageSetup::PaperSource::Cassette ? QPrinter::Cassette
                                                                                       : QPrinter::Upper);
        printer_->setCopyCount(std::max(1, setup.copies));
        printer_->setFullPage(true);
    }
    return *printer_;
}

bool ReportPreview::printerSetup(int pageCount)
{
    QPrinter& p = printer();
    PrintDialogOptions options;
    options.pageRange = true;
    options.firstPage = report_.pageSetup().firstPage;
    options.lastPage = report_.pageSetup().lastPage;
    options.maxPage = std::max({pageCount, options.firstPage, options.lastPage, 1});
    if (!dialogs_.print(p, options))
        return false;
    report_.pageSetup().firstPage = options.firstPage;
    report_.pageSetup().lastPage = options.lastPage;
    applyPrinterToSetup();
    return true;
}

void ReportPreview::applyPrinterToSetup()
{
    PageSetup& setup = report_.pageSetup();
    setup.copies = printer_->copyCount();
    setup.orientation = printer_->pageLayout().orientation() == QPageLayout::Landscape
                            ? PageSetup::Orientation::Landscape
                            : PageSetup::Orientation::Portrait;
    setup.paperSource = printer_->paperSource() == QPrinter::Cassette ? PageSetup::PaperSource::Cassette
                                                                      : PageSetup::PaperSource::FirstTray;
}

Progress& ReportPreview::printProgress(std::unique_ptr<PrintProgress>& own)
{
    if (printProgress_)
        return *printProgress_;
    own = std::make_unique<PrintProgress>(window_ ? static_cast<QWidget*>(window_) : dialogs_.parentWidget());
    return *own;
}

bool ReportPreview::print()
{
    if (report_.isRunning())
        return false;
    std::unique_ptr<PrintProgress> own;
    Progress& progress = printProgress(own);
    return ErrorGuard::guarded([&] { printTo(printer(), progress); });
}

bool ReportPreview::printPages(const PageList& pages)
{
    std::unique_ptr<PrintProgress> own;
    Progress& progress = printProgress(own);
    return ErrorGuard::guarded([&] {
        QPrinter& target = printer();
        target.setDocName(pages.title());
        target.setFullPage(true);
        ProgressScope scope(progress, QStringLiteral("Udskriver"));
        PageSender sender(target, progress);
        for (const PagePtr& page : pages.pages()) {
            if (report_.pageSetup().inPrintRange(page->number))
                sender.send(*page);
        }
        if (sender.sent() == 0)
            throw Error(reportmessages::nothingToPrint(report_.pageSetup().firstPage, int(pages.count())),
                        Error::Kind::File);
    });
}

void ReportPreview::printTo(QPrinter& target, Progress& progress, PageList* produced)
{
    if (report_.isRunning())
        return;
    Report::RunFlag flag(report_);
    target.setDocName(report_.pageSetup().title);
    target.setFullPage(true);
    if (produced) {
        produced->setPaperSize(report_.pageSetup().paperSize());
        produced->setTitle(report_.pageSetup().title);
    }
    ProgressScope scope(progress, QStringLiteral("Udskriver"));
    PageSender sender(target, progress);
    int pages = 0;
    PageBuilder builder(report_.source(), [&](PagePtr page) {
        ++pages;
        if (produced)
            produced->append(page);
        if (report_.pageSetup().inPrintRange(page->number))
            sender.send(*page); // the others are produced for the page numbers only
    });
    if (!builder.begin())
        return; // the report's hook cancelled the run
    while (!builder.step(RowsPerStep)) {
    }
    // A range past the last page sends nothing; that is no successful print.
    if (sender.sent() == 0)
        throw Error(reportmessages::nothingToPrint(report_.pageSetup().firstPage, pages), Error::Kind::File);
}

} // namespace kvilbro
