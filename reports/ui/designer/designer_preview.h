#pragma once
// The preview of the designer: the template built on sample records (or the error
// that stopped the build) and its pages shown one under another.

#include "reports/page_model.h"

#include <QDialog>
#include <QWidget>

namespace velmora::reports::ui {

class PagesView : public QWidget {
    Q_OBJECT
public:
    explicit PagesView(PreparedReport pages, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    const PreparedReport& pages() const { return m_pages; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double scale() const;
    PreparedReport m_pages;
};

class DesignerPreviewDialog : public QDialog {
    Q_OBJECT
public:
    DesignerPreviewDialog(PreparedReport pages, QWidget* parent = nullptr);
    PagesView* view() const { return m_view; }

private:
    PagesView* m_view;
};

} // namespace velmora::reports::ui
