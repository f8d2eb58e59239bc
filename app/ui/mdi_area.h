#pragma once
// The MDI client of the main window: child windows as tabs 24 pixels high that can be
// dragged, a close button on the active tab only, and the background picture centred
// over the whole client area (the program's mark when the company has no picture).

#include <QMdiArea>
#include <QPixmap>

class QTabBar;

namespace velmora {

class MdiArea : public QMdiArea {
    Q_OBJECT
public:
    static constexpr int kTabHeight = 24;
    explicit MdiArea(QWidget* parent = nullptr);

    void setBackgroundPicture(const QPixmap& picture);
    const QPixmap& backgroundPicture() const { return m_picture; }
    void setBackgroundColor(const QColor& color);
    QTabBar* tabBar() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void updateCloseButtons();

    QPixmap m_picture;
    QPixmap m_mark;
    QColor m_color;
};

} // namespace velmora
