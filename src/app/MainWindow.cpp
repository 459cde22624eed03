#include "app/MainWindow.h"

#include <QDir>
#include <QLabel>

MainWindow::MainWindow(const QString& dataRoot, QWidget* parent)
    : QMainWindow(parent), m_dataRoot(QDir(dataRoot).absolutePath())
{
    setObjectName(QStringLiteral("FrmMDI"));
    setWindowTitle(QStringLiteral("Q11"));
    auto* label = new QLabel(QDir::toNativeSeparators(m_dataRoot), this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    resize(1024, 700);
}
