#include "shell/ui/UnitFrmMDI.h"

#include "shell/ShellContext.h"

#include <QDir>
#include <QLabel>

TFrmMDI::TFrmMDI(ShellContext& context, QWidget* parent) : QMainWindow(parent), m_context(context)
{
    setObjectName(QStringLiteral("FrmMDI"));
    setWindowTitle(QStringLiteral("Q11"));
    auto* label = new QLabel(QDir::toNativeSeparators(context.dataRoot()), this);
    label->setObjectName(QStringLiteral("LblDataRoot"));
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    resize(1024, 700);
}
