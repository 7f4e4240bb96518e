#include "main_window.h"

#include <spdlog/spdlog.h>
#include <QCloseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

#include "identity.h"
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
    connect(page_, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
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
    if (reportedOpen_ || !firstLoad_ || !isVisible()) return;
    reportedOpen_ = true;
    emit opened(*firstLoad_);
}

void MainWindow::bringForward() {
    if (!isVisible()) return;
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
    onCloseRequest_();
    event->accept();
}

// The system's print dialog: a printer, or its "print to file" choice for a PDF.
void MainWindow::print() {
    if (printer_) return;  // the previous page is still being printed
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(QString::fromLatin1(identity::kProductName));
    QPrintDialog dialog(printer.get(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    printer_ = std::move(printer);
    view_->print(printer_.get());
}

}  // namespace pimlow::shell
