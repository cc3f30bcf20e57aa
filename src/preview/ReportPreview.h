#pragma once

#include "PrintRuns.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QPrinter;

namespace kvilbro {

class Dialogs;
class PageList;
class PreviewWindow;
class PrintProgress;
class Progress;
class Report;

// A report on the screen and on paper: its preview window, and its printer
// with the choices made in the printer setup, which stay with it for the
// program's life.
class ReportPreview : public QObject, public PrintRuns {
    Q_OBJECT

public:
    // How the preview produces its pages.
    enum class Production {
        Stepped, // in steps from the event loop, the window open meanwhile
        Worker,  // on a worker thread, the window modal meanwhile
    };

    ReportPreview(Report& report, Dialogs& dialogs, Production production = Production::Stepped,
                  QObject* parent = nullptr);
    ~ReportPreview() override;

    Report& report() const { return report_; }

    // Opens the preview window, produces the pages into it in steps from the
    // event loop and returns when the window has been closed.
    void preview();
    // Opens the preview window modally and produces the pages on a worker thread meanwhile.
    void previewModal();
    // A want list's menu item: closes the open preview, then `prepare` binds
    // the report, and when it returns true the preview of the chosen production runs.
    void previewAfresh(const std::function<bool()>& prepare);
    // The preview window while it is open.
    PreviewWindow* previewWindow() const;
    // Closes the open preview, if any; the report is free for another run at once.
    void closePreview();

    // The printer of this report, with the choices made in its printer setup.
    QPrinter& printer();
    // The printer setup of the preview: printer, copies, orientation, page range, paper source.
    bool printerSetup(int pageCount) override;
    // Runs the report again and sends the pages inside the print range to the
    // printer. Errors go to the general error handler; false when nothing was printed.
    bool print() override;
    bool printPages(const PageList& pages) override;
    // The same, to any printer, throwing errors. `produced` receives every page of the run.
    void printTo(QPrinter& printer, Progress& progress, PageList* produced = nullptr);
    // Where printing reports its pages; a small window of its own unless set.
    void setPrintProgress(Progress* progress) { printProgress_ = progress; }

private:
    // The window printing reports to: the one set, else a small one of its own kept in `own`.
    Progress& printProgress(std::unique_ptr<PrintProgress>& own);
    void applyPrinterToSetup();

    Report& report_;
    Dialogs& dialogs_;
    Production production_;
    QPointer<PreviewWindow> window_;
    std::unique_ptr<QPrinter> printer_;
    Progress* printProgress_ = nullptr;
};

} // namespace kvilbro
