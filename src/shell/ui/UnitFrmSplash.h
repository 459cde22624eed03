#pragma once
// The splash window: a frameless white window with a drop shadow, centred on
// the screen, that shows the start-up's progress texts while the main window
// is still hidden. It can be dragged with the left mouse button.

#include <QWidget>

class QLabel;

class TFrmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmSplash(QWidget* parent = nullptr);

    QLabel* LblStatus = nullptr;
    QLabel* LblCopyRight = nullptr;
    QLabel* LblRevision = nullptr;

    // Shows the text at once: the label is repainted, the window brought to
    // the front and pending events processed, although the start-up keeps
    // the thread busy.
    void Status(const QString& s);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int m_inix = 0;
    int m_iniy = 0;
};
