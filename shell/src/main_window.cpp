/*
 * Shows the web interface in a window: a QWebEngineView whose WebPage loads the server address,
 * plus answers to print requests and downloads. The constructor connects every signal before
 * setUrl, so that the first load's outcome is seen. opened is emitted once, and only after both
 * open has shown the window and the first load of the address has ended, in whichever order those
 * come. A close request goes to the callback; the server state and the bridge are passed through
 * to the page.
 */
#include "main_window.h"

#include <spdlog/spdlog.h>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "identity.h"
#include "permissions.h"
#include "web_page.h"

namespace pimlow::shell {

MainWindow::MainWindow(QWebEngineProfile* profile, QUrl address, std::function<void()> onCloseRequest,
                       PageBridge::Opener opener, PageBridge::Restarter restarter, std::shared_ptr<spdlog::logger> log)
    : address_(std::move(address)),
      onCloseRequest_(std::move(onCloseRequest)),
      log_(log),
      view_(new QWebEngineView(this)) {
    setObjectName(QString::fromLatin1(identity::kWindowLabel));
    setWindowTitle(QString::fromLatin1(identity::kWindowTitle));
    page_ =
        new WebPage(profile, address_, objectName(), std::move(opener), std::move(restarter), std::move(log), view_);
    view_->setPage(page_);
    setCentralWidget(view_);
    resize(identity::kWindowWidth, identity::kWindowHeight);
    // window.print() does nothing in QtWebEngine unless the shell answers it.
    connect(page_, &QWebEnginePage::printRequested, this, &MainWindow::print);
    // The printer is kept until the print ends; resetting it lets print accept the next request.
    // The log names the output file when printing to one, otherwise the printer.
    connect(view_, &QWebEngineView::printFinished, this, [this](bool ok) {
        if (!printer_) return;
        const std::string where = printer_->outputFileName().isEmpty() ? printer_->printerName().toStdString()
                                                                       : printer_->outputFileName().toStdString();
        if (ok)
            log_->info("printed the page to {}", where);
        else
            log_->warn("could not print the page to {}", where);
        printer_.reset();
    });
    // The web engine cancels every download nobody accepts: the class gradebook's "Download CSV" is
    // saved where the user says.
    connect(profile, &QWebEngineProfile::downloadRequested, this, &MainWindow::saveDownload);
    connect(page_, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        // Only the first load of the exact address counts; once it is known, later loads and other
        // URLs are ignored, and a load that is still running leaves it unknown.
        if (firstLoad_ || info.url() != address_) return;
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
            firstLoad_ = true;
        else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
            firstLoad_ = false;
        reportOpened();
    });
    page_->setUrl(address_);
}

// The page must go before the profile it uses, which outlives the window.
MainWindow::~MainWindow() {
    delete view_;
}

void MainWindow::open() {
    show();
    reportOpened();
}

void MainWindow::reportOpened() {
    // Both orders arrive here: a load that ends before open leaves the emit to open, and a window
    // shown first leaves it to the load.
    if (reportedOpen_ || !firstLoad_ || !isVisible()) return;
    reportedOpen_ = true;
    emit opened(*firstLoad_);
}

void MainWindow::bringForward() {
    if (!isVisible()) return;
    // Clears only the minimized bit and keeps any other state bits, such as maximized.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

void MainWindow::setServerState(ServerState state) {
    page_->bridge()->setServerState(state);
}

PageBridge* MainWindow::pageBridge() const {
    return page_->bridge();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The event is accepted whatever the callback does with the request.
    onCloseRequest_();
    event->accept();
}

// The system's print dialog: a printer, or its "print to file" choice for a PDF.
void MainWindow::print() {
    if (printer_) return;  // the previous page is still being printed
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(QString::fromLatin1(identity::kProductName));
    QPrintDialog dialog(printer.get(), this);
    // A cancelled dialog leaves printer_ empty, so the next request shows the dialog again.
    if (dialog.exec() != QDialog::Accepted) return;
    printer_ = std::move(printer);
    view_->print(printer_.get());
}

// The system's save dialog, in the download folder, with the name the server gave the file.
void MainWindow::saveDownload(QWebEngineDownloadRequest* download) {
    // A download from another page on the shared profile, or one that isDownloadAllowed rejects
    // for this address, is cancelled.
    if (download->page() != page_ || !isDownloadAllowed(download->url(), address_)) {
        log_->warn("refused a download that is not the interface's own");
        download->cancel();
        return;
    }
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    const QString chosen =
        QFileDialog::getSaveFileName(this, QString(), folder.filePath(download->suggestedFileName()));
    // An empty name means the user cancelled the save dialog.
    if (chosen.isEmpty()) {
        download->cancel();
        return;
    }
    const QFileInfo target(chosen);
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    // The connection belongs to this window, and the outcome is only logged.
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download] {
        if (download->state() == QWebEngineDownloadRequest::DownloadCompleted) {
            log_->info("saved a download to {}",
                       QDir(download->downloadDirectory()).filePath(download->downloadFileName()).toStdString());
        } else {
            log_->warn("could not save a download: {}", download->interruptReasonString().toStdString());
        }
    });
    // Accepted only after the directory and name are set, so the file goes where the user chose.
    download->accept();
}

}  // namespace pimlow::shell
