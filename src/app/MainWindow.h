#pragma once
// The program's main window. The start-up sequence fills it in; for now it is
// the empty frame the application opens on its data root.

#include <QMainWindow>

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(const QString& dataRoot, QWidget* parent = nullptr);

    const QString& dataRoot() const { return m_dataRoot; }

private:
    QString m_dataRoot;
};
