#pragma once
// The background window: an empty white window that fills the main window's
// module area whenever no module window is in front.

#include <QWidget>

class TFrmFondo : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmFondo(QWidget* parent = nullptr);
};
