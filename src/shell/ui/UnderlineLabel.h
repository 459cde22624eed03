#pragma once
// A label that reads as a link: underlined while the pointer is over it, and
// a left click on it runs `clicked`.

#include <QLabel>

#include <functional>

class UnderlineLabel : public QLabel
{
public:
    using QLabel::QLabel;
    std::function<void()> clicked;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setUnderline(bool on);
};
