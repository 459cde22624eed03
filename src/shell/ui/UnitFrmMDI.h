#pragma once
// The program's main window. The start-up sequence fills it in; for now it is
// the empty frame the application opens on its data root.

#include <QMainWindow>

class ShellContext;

class TFrmMDI : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrmMDI(ShellContext& context, QWidget* parent = nullptr);

    ShellContext& context() const { return m_context; }

private:
    ShellContext& m_context;
};
