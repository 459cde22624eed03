#pragma once
// The cloud-status button of the title bar (`BtnNubeRT`, 49 x 35): its icon,
// badge and hint follow the live-synchronisation state that the
// cloud-status cycle reports.

#include "shell/CloudButtonLook.h"

#include <QWidget>

#include <functional>

class TBtnNubeRT : public QWidget
{
public:
    explicit TBtnNubeRT(QWidget* parent = nullptr);

    // `tra` translates the hints; `message484` is the translated counts message.
    void SetEstado(eNubeRt estado, qint64 aSubir, qint64 aBajar, const std::function<QString(const QString&)>& tra,
                   const QString& message484);
    const CloudButtonLook& Look() const { return m_look; }
    // A press of either mouse button (`BtnNubeRTClick`).
    std::function<void()> clicked;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CloudButtonLook m_look;
};
