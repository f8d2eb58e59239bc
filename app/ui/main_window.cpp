#include "app/ui/main_window.h"

#include "data/data_module.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>
#include <QTabBar>

namespace velmora {

MainWindow::MainWindow(DataModuleMain& dm, QWidget* parent) : QMainWindow(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(dm.sSoftware);
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIClient"));
    m_mdi->setViewMode(QMdiArea::TabbedView);
    m_mdi->setTabsMovable(true);
    m_mdi->setTabsClosable(true);
    m_mdi->setDocumentMode(true);
    if (auto* tabs = m_mdi->findChild<QTabBar*>()) {
        tabs->setStyleSheet(QStringLiteral("QTabBar::tab { height: 24px; }"));
        // The close button shows on the active tab only.
        connect(tabs, &QTabBar::currentChanged, tabs, [tabs](int current) {
            for (int i = 0; i < tabs->count(); ++i)
                if (QWidget* b = tabs->tabButton(i, QTabBar::RightSide))
                    b->setVisible(i == current);
        });
    }
    setCentralWidget(m_mdi);

    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_panels << panel;
        if (i == 3)
            statusBar()->addPermanentWidget(panel);
        else
            statusBar()->addWidget(panel, i == 0 ? 1 : 0);
    }
    m_panels[3]->setText(dm.sSoftware + QLatin1Char(' ') + dm.sVersion);
    m_busy = new QLabel(QStringLiteral("⏳"), this);
    m_busy->setObjectName(QStringLiteral("Animate"));
    m_busy->hide();
    statusBar()->addPermanentWidget(m_busy);
    connect(&dm.busy(), &BusyIndicator::visibleChanged, this, [this](bool visible) {
        m_busy->setVisible(visible);
        if (visible)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            while (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
    });
}

QLabel* MainWindow::statusPanel(int index) const { return m_panels.value(index); }

void MainWindow::applyBackground(const QByteArray& jpeg)
{
    if (jpeg.isEmpty())
        return;
    QPixmap picture;
    if (!picture.loadFromData(jpeg))
        return;
    m_mdi->setBackground(QBrush(picture.scaled(m_mdi->size().expandedTo(QSize(1, 1)), Qt::KeepAspectRatioByExpanding,
                                               Qt::SmoothTransformation)));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    const QString notes = m_dm.dataFile(QStringLiteral("qnotas.rtf"));
    if (m_notesReminder && !m_dm.sPath.isEmpty() && QFileInfo::exists(notes) && m_notesReminder(notes)) {
        event->ignore();
        return;
    }
    m_mdi->closeAllSubWindows();
    if (!m_mdi->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace velmora
