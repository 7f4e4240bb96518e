#include "main_window.h"

#include <spdlog/spdlog.h>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

#include "identity.h"
#include "web_page.h"

namespace pimlow::shell {

MainWindow::MainWindow(QWebEngineProfile* profile, QUrl address, std::function<void()> onCloseRequest,
                       PageBridge::Opener opener, std::shared_ptr<spdlog::logger> log)
    : address_(std::move(address)),
      onCloseRequest_(std::move(onCloseRequest)),
      log_(log),
      view_(new QWebEngineView(this)) {
    setObjectName(QString::fromLatin1(identity::kWindowLabel));
    setWindowTitle(QString::fromLatin1(identity::kWindowTitle));
    page_ = new WebPage(profile, objectName(), std::move(opener), std::move(log), view_);
    view_->setPage(page_);
    setCentralWidget(view_);
    resize(identity::kWindowWidth, identity::kWindowHeight);
    // window.print() does nothing in QtWebEngine unless the shell answers it.
    connect(page_, &QWebEnginePage::printRequested, this, &MainWindow::print);
    connect(page_, &QWebEnginePage::pdfPrintingFinished, this, [this](const QString& file, bool ok) {
        if (ok)
            log_->info("saved the page as {}", file.toStdString());
        else
            log_->warn("could not save the page as {}", file.toStdString());
    });
    connect(page_, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.url() != address_) return;  // the empty page that starts the renderer early
        const bool ok = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
        if (!ok && info.status() != QWebEngineLoadingInfo::LoadFailedStatus) return;
        if (!warmUpForgotten_) {
            page_->history()->clear();  // "back" must not lead to the empty page
            warmUpForgotten_ = true;
        }
        emit loaded(ok);
    });
    // An empty page starts the renderer process now, while the server is still coming up.
    page_->setUrl(QUrl(QStringLiteral("about:blank")));
}

// The page must go before the profile it uses, which outlives the window.
MainWindow::~MainWindow() {
    delete view_;
}

void MainWindow::open() {
    page_->setUrl(address_);
    show();
}

void MainWindow::bringForward() {
    if (!isVisible()) return;
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    onCloseRequest_();
    event->accept();
}

void MainWindow::print() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString file = QFileDialog::getSaveFileName(
        this, tr("Save as PDF"), QDir(documents).filePath(QStringLiteral("Pimlow.pdf")), tr("PDF documents (*.pdf)"));
    if (!file.isEmpty()) page_->printToPdf(file);
}

}  // namespace pimlow::shell
